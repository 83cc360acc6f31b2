# make demo: a whole year with kqhost on an embedded SQLite database.
# make test: the unit and end-to-end tests.
# make fuzz: the libFuzzer programs (clang) with their seeds in build-fuzz/corpus;
#   run one as build-fuzz/fuzz_csv_reader build-fuzz/corpus/csv_reader
# Both first install the Debian packages they need when run as root.

BUILD ?= build
SAN_BUILD ?= build-san
JOBS ?= $(shell nproc)
DEMO_OUT ?= demo-out

PACKAGES = cmake ninja-build g++ clang binutils pkg-config libsqlite3-dev sqlite3 libzip-dev \
           nlohmann-json3-dev libcli11-dev libgtest-dev googletest libbenchmark-dev zip unzip \
           libcurl4-openssl-dev libcpp-httplib-dev libpugixml-dev libxml2-dev time \
           libxlsxwriter-dev libcairo2-dev libpango1.0-dev fonts-wqy-zenhei poppler-utils

.PHONY: all deps build demo test test-san bench fuzz clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing Debian packages:$$missing"; \
	    echo "Install them with: sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The demo needs only kqhost and the module, not the tests.
demo: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target kqhost kqJWRYNDSBMgr
	rm -rf $(DEMO_OUT)
	$(BUILD)/kqhost demo --out $(DEMO_OUT)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-san: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKQ_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKQ_BENCH=ON
	cmake --build build-bench -j $(JOBS)

fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang: apt-get install -y clang"; exit 1; }
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKQ_FUZZ=ON -DKQ_SANITIZE=ON
	cmake --build build-fuzz -j $(JOBS) --target kqfuzz_seeds fuzz_csv_reader fuzz_csv_import fuzz_calc fuzz_date_parse fuzz_unzip
	build-fuzz/kqfuzz_seeds build-fuzz/corpus

clean:
	rm -rf $(BUILD) $(SAN_BUILD) build-bench build-fuzz $(DEMO_OUT)
