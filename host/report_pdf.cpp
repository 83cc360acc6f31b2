/*
 * Draws a data set as a ruled table on A4 pages and writes it as a PDF. The renderer measures the
 * repeated parts when it is made; Paginate then measures the rows and fixes where pages start, and
 * Draw relies on both results, so it must come second. Cairo's bytes go through WriteToSink into a
 * temporary file beside the target, which is renamed to the target only after drawing, writing and
 * closing have succeeded.
 */
#include "host/report_pdf.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "kq/base/file_system.h"
#include "kq/base/format.h"

namespace kq::host {

namespace {

constexpr double kA4Short = 595.28;  // points
constexpr double kA4Long = 841.89;
constexpr double kPad = 2.5;         // inside a cell
// A margin of 12 mm comes to about 34 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

// The open output: cairo's stream goes to a WritableFile.
struct Sink {
  std::unique_ptr<WritableFile> file;
  // The first failed write, kept because cairo can pass on only a status of its own.
  Status status;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  Sink* sink = static_cast<Sink*>(closure);
  // After a failure nothing more is appended, so the first cause is not overwritten.
  if (!sink->status.ok()) return CAIRO_STATUS_WRITE_ERROR;
  sink->status = sink->file->Append(std::string_view(reinterpret_cast<const char*>(data), length));
  return sink->status.ok() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { if (p) Free(p); }
};
// g_object_unref takes a void pointer, so it needs this wrapper to fit Deleter's typed parameter.
void FreeLayout(PangoLayout* p) { g_object_unref(p); }
using SurfacePtr = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using ContextPtr = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;
using LayoutPtr = std::unique_ptr<PangoLayout, Deleter<PangoLayout, FreeLayout>>;
using FontPtr = std::unique_ptr<PangoFontDescription, Deleter<PangoFontDescription, pango_font_description_free>>;

// Keeps a reference to the layout and plain pointers to the rest, so all of them must outlive its
// use. Every text is measured and drawn through the single Pango layout text_, where each Set
// replaces the text before it.
class Renderer {
 public:
  Renderer(const ReportLayout& layout, IPrintDataSet* data, INameValueList* params, cairo_t* cr)
      : l_(layout), data_(data), params_(params), cr_(cr), text_(pango_cairo_create_layout(cr)) {
    pageW_ = l_.landscape ? kA4Long : kA4Short;
    pageH_ = l_.landscape ? kA4Short : kA4Long;
    margin_ = l_.marginMm * kPointsPerMm;
    bodyFont_.reset(Font(l_.fontSize, false));
    boldFont_.reset(Font(l_.fontSize, true));
    titleFont_.reset(Font(l_.fontSize + 7, true));
    double total = 0;
    for (const ReportColumn& c : l_.columns) total += c.width;
    double x = margin_;
    for (const ReportColumn& c : l_.columns) {
      // Each column gets its share of the space between the margins: portrait A4 with 12 mm
      // margins leaves about 527 points, which widths of 14 and 6 split into about 369 and 158.
      const double w = (pageW_ - 2 * margin_) * c.width / total;
      columnX_.push_back(x);
      columnW_.push_back(w);
      x += w;
      fields_.push_back(data_->FieldIndex(c.field));
    }
    // Breaks between words where possible, and inside a word that is wider than its cell.
    pango_layout_set_wrap(text_.get(), PANGO_WRAP_WORD_CHAR);
    // The heights every page repeats, measured once (measuring replaces the
    // layout's text).
    titleH_ = Set("标题", titleFont_.get(), 0, PANGO_ALIGN_CENTER) + 6;
    lineH_ = Set("表头", bodyFont_.get(), 0, PANGO_ALIGN_LEFT) + 3;
    double caption = 0;
    for (size_t c = 0; c < l_.columns.size(); ++c)
      caption = std::max(caption, Set(l_.columns[c].caption, boldFont_.get(), columnW_[c] - 2 * kPad, PANGO_ALIGN_CENTER));
    // The tallest caption sets the height for all, with padding above and below.
    captionH_ = caption + 2 * kPad;
  }

  // The row of the data set whose page starts each page, and the pages.
  void Paginate() {
    const double top = TableTop();
    const double bottom = pageH_ - margin_ - FooterHeight();
    // The captions are drawn again on each page, so their height is taken off every time.
    const double capacity = bottom - top - CaptionHeight();
    double used = 0;
    // The first page exists even without rows, so an empty data set still prints its title and
    // captions.
    starts_.assign(1, 0);
    heights_.resize(data_->RecordCount());
    for (int32_t r = 0; r < data_->RecordCount(); ++r) {
      const double h = heights_[r] = RowHeight(r);
      // With a capacity of 100 and rows of 40, 40 and 30, the third would make 110 and opens page
      // two, so starts_ becomes 0, 2. The test of used keeps a first row taller than the page from
      // leaving a page without rows before it.
      if (used > 0 && used + h > capacity) {
        starts_.push_back(r);
        used = 0;
      }
      used += h;
    }
  }
  int32_t Pages() const { return static_cast<int32_t>(starts_.size()); }

  void Draw() {
    for (int32_t p = 0; p < Pages(); ++p) {
      // A page ends where the next one starts, the last one at the end of the data.
      const int32_t end = p + 1 < Pages() ? starts_[p + 1] : data_->RecordCount();
      DrawFrame(p);
      double y = TableTop();
      y = DrawRow(y, -1);
      for (int32_t r = starts_[p]; r < end; ++r) y = DrawRow(y, r);
      cairo_show_page(cr_);
    }
  }

 private:
  PangoFontDescription* Font(double size, bool bold) const {
    PangoFontDescription* f = pango_font_description_new();
    pango_font_description_set_family(f, l_.font.c_str());
    // An absolute size does not depend on the font map's resolution: one unit of size is one point
    // on the PDF surface.
    pango_font_description_set_absolute_size(f, size * PANGO_SCALE);
    if (bold) pango_font_description_set_weight(f, PANGO_WEIGHT_BOLD);
    return f;
  }
  // The text set up in the layout with a width (0: unbounded); its height.
  double Set(const std::string& text, const PangoFontDescription* font, double width, PangoAlignment align) {
    pango_layout_set_font_description(text_.get(), font);
    // Pango measures in units of 1/PANGO_SCALE, and -1 removes the limit so that the text is not
    // wrapped.
    pango_layout_set_width(text_.get(), width > 0 ? static_cast<int>(width * PANGO_SCALE) : -1);
    pango_layout_set_alignment(text_.get(), align);
    pango_layout_set_text(text_.get(), text.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_size(text_.get(), &w, &h);
    return static_cast<double>(h) / PANGO_SCALE;
  }
  // Draws whatever the last Set left in the layout, with its top left corner at x, y.
  void Show(double x, double y) {
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, text_.get());
  }
  std::string Param(const ReportParam& p) const { return p.label + "：" + (params_ ? params_->Value(p.name) : ""); }

  double TitleHeight() const { return titleH_; }
  double HeaderLineHeight() const { return lineH_; }
  int HeaderLines() const {
    // Rounds up: 5 parameters at 4 a line give (5 + 3) / 4 = 2 lines, and none give 0.
    return static_cast<int>((l_.header.size() + l_.headerColumns - 1) / l_.headerColumns);
  }
  double FooterHeight() const { return HeaderLineHeight() + 4; }
  double TableTop() const { return margin_ + TitleHeight() + HeaderLines() * HeaderLineHeight() + 4; }
  double CaptionHeight() const { return captionH_; }
  // One shown cell reading exactly 合计 makes the row a total. Measuring and drawing both ask this,
  // so they agree on the bold font.
  bool IsTotal(int32_t r) {
    for (int32_t f : fields_)
      if (data_->Text(r, f) == "合计") return true;
    return false;
  }
  PangoAlignment Align(size_t c) const {
    return l_.columns[c].align == 'r' ? PANGO_ALIGN_RIGHT : l_.columns[c].align == 'c' ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT;
  }
  double RowHeight(int32_t r) {
    const PangoFontDescription* font = IsTotal(r) ? boldFont_.get() : bodyFont_.get();
    double h = 0;
    // Uses the same font, width and alignment as DrawRow, otherwise the height would not fit the
    // wrapped text drawn later.
    for (size_t c = 0; c < l_.columns.size(); ++c)
      h = std::max(h, Set(data_->Text(r, fields_[c]), font, columnW_[c] - 2 * kPad, Align(c)));
    return h + 2 * kPad;
  }

  // The captions (r = -1) or row r at y, ruled; the y below it.
  double DrawRow(double y, int32_t r) {
    const bool caption = r < 0;
    const bool total = !caption && IsTotal(r);
    const double h = caption ? CaptionHeight() : heights_[r];
    // The background is filled first, so that the texts and rules lie on top of it.
    if (caption || total) {
      cairo_set_source_rgb(cr_, caption ? 0.87 : 0.94, caption ? 0.92 : 0.94, caption ? 0.97 : 0.94);
      cairo_rectangle(cr_, columnX_.front(), y, columnX_.back() + columnW_.back() - columnX_.front(), h);
      cairo_fill(cr_);
    }
    cairo_set_source_rgb(cr_, 0, 0, 0);
    for (size_t c = 0; c < l_.columns.size(); ++c) {
      const std::string text = caption ? l_.columns[c].caption : data_->Text(r, fields_[c]);
      Set(text, caption || total ? boldFont_.get() : bodyFont_.get(), columnW_[c] - 2 * kPad,
          caption ? PANGO_ALIGN_CENTER : Align(c));
      Show(columnX_[c] + kPad, y + kPad);
      // The cell frames gather in the current path and are stroked together after the loop.
      cairo_rectangle(cr_, columnX_[c], y, columnW_[c], h);
    }
    cairo_set_line_width(cr_, 0.5);
    cairo_stroke(cr_);
    return y + h;
  }

  void DrawFrame(int32_t page) {
    cairo_set_source_rgb(cr_, 0, 0, 0);
    const double width = pageW_ - 2 * margin_;
    Set(params_ ? params_->Value("ReportTitle") : "", titleFont_.get(), width, PANGO_ALIGN_CENTER);
    Show(margin_, margin_);
    double y = margin_ + TitleHeight();
    const double cell = width / l_.headerColumns;
    for (size_t i = 0; i < l_.header.size(); ++i) {
      const size_t line = i / l_.headerColumns, col = i % l_.headerColumns;
      Set(Param(l_.header[i]), bodyFont_.get(), cell - kPad, PANGO_ALIGN_LEFT);
      // Cuts a long parameter to one line, as HeaderLines counts it. It is undone right after
      // drawing because table cells share this layout and must wrap.
      pango_layout_set_ellipsize(text_.get(), PANGO_ELLIPSIZE_END);
      Show(margin_ + col * cell, y + line * HeaderLineHeight());
      pango_layout_set_ellipsize(text_.get(), PANGO_ELLIPSIZE_NONE);
    }
    std::string foot;
    for (const ReportParam& p : l_.footer) foot += Param(p) + "    ";
    const double footY = pageH_ - margin_ - HeaderLineHeight();
    Set(foot, bodyFont_.get(), width, PANGO_ALIGN_LEFT);
    Show(margin_, footY);
    // Shares the line of the footer's parameters, at its right end; the page total is known
    // because Paginate has run.
    Set(Format("第 %d 页 共 %d 页", page + 1, Pages()), bodyFont_.get(), width, PANGO_ALIGN_RIGHT);
    Show(margin_, footY);
  }

  const ReportLayout& l_;
  IPrintDataSet* data_;
  INameValueList* params_;
  cairo_t* cr_;
  LayoutPtr text_;
  FontPtr bodyFont_, boldFont_, titleFont_;
  double pageW_ = 0, pageH_ = 0, margin_ = 0;
  double titleH_ = 0, lineH_ = 0, captionH_ = 0;
  std::vector<double> columnX_, columnW_;
  std::vector<int32_t> fields_;
  std::vector<int32_t> starts_;
  std::vector<double> heights_;  // of each row, as measured for the pages
};

// "/a/b.pdf" gives "/a", "/b.pdf" gives "/", and a bare "b.pdf" gives the current folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

Status Render(const ReportLayout& layout, IPrintDataSet* data, INameValueList* params, Sink& sink,
              ReportPages* pages) {
  const double w = layout.landscape ? kA4Long : kA4Short;
  const double h = layout.landscape ? kA4Short : kA4Long;
  // The surface keeps the address of sink and writes to it until it is finished, so sink must live
  // longer.
  SurfacePtr surface(cairo_pdf_surface_create_for_stream(&WriteToSink, &sink, w, h));
  ContextPtr cr(cairo_create(surface.get()));
  Renderer renderer(layout, data, params, cr.get());
  renderer.Paginate();
  renderer.Draw();
  if (pages) pages->pages = renderer.Pages();
  cr.reset();
  // Finishing writes out the rest of the document through WriteToSink, so both statuses are final
  // only after it.
  cairo_surface_finish(surface.get());
  const cairo_status_t status = cairo_surface_status(surface.get());
  // The file's own error comes first, since cairo would report the same failure merely as a write
  // error.
  KQ_RETURN_IF_ERROR(sink.status);
  if (status != CAIRO_STATUS_SUCCESS) return Status::Error(1, std::string("生成PDF失败：") + cairo_status_to_string(status));
  return Status::Ok();
}

}  // namespace

Status WriteReportPdf(const ReportLayout& layout, IPrintDataSet* data, INameValueList* params,
                      const std::string& path, ReportPages* pages) {
  if (!data) return Status::Error(1, "没有打印数据集");
  // Checked before any file is made; later an unknown field would have the index -1.
  for (const ReportColumn& c : layout.columns)
    if (data->FieldIndex(c.field) < 0) return Status::Error(1, "打印数据集中没有字段" + c.field);
  std::string temp;
  const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  // The name is built from the target's: for "b.pdf" it begins with ".b.pdf-" and ends in ".tmp".
  KQ_RETURN_IF_ERROR(Files().CreateTempFile(FolderOf(path), "." + name + "-", ".tmp", &temp));
  Sink sink;
  Status status = Files().OpenWritable(temp, false, &sink.file);
  if (status.ok()) status = Render(layout, data, params, sink, pages);
  if (sink.file) {
    // Closed even after a failed render, but a failure to close is returned only when nothing went
    // wrong before it.
    const Status closed = sink.file->Close();
    if (status.ok()) status = closed;
  }
  if (status.ok()) status = Files().Rename(temp, path);
  if (!status.ok()) Files().Remove(temp).IgnoreError();  // the cause is the status returned
  return status;
}

}  // namespace kq::host
