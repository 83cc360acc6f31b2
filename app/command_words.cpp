/*
 * Turns a failed parse into one line that names the command concerned. UsageOf walks the words
 * again on its own, following subcommands down the parser's tree, and reports the first word that
 * fits no command or action, then a missing one, and only then the parser's own message.
 * NearestName supplies the guess for a mistyped word from the names registered at that level.
 */
#include "app/command_words.h"

#include <algorithm>

namespace kq::app {

namespace {

// Levenshtein distance of two words (short: command and action names).
size_t Distance(const std::string& a, const std::string& b) {
  // One row of the table is enough: row[j] is the distance from the part of a read so far to the
  // first j characters of b. It starts as j, the insertions needed from an empty word.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // diagonal keeps the value up and to the left, which the write to row[j] would otherwise have
    // destroyed.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<std::string> SubcommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  // The empty filter asks for all registered subcommands; the overload without an argument gives
  // only those parsed.
  for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
  return names;
}

const CLI::App* Subcommand(const CLI::App& app, const std::string& name) {
  for (const CLI::App* sub : app.get_subcommands({}))
    if (sub->get_name() == name) return sub;
  return nullptr;
}

// Whether the option name (of app or a parent) takes a value.
bool TakesValue(const CLI::App* app, const std::string& name) {
  // Parents are searched too, as a global option may follow a subcommand. A flag expects no items
  // and an unknown option is not found, so both give false.
  for (; app; app = app->get_parent())
    if (const CLI::Option* option = app->get_option_no_throw(name)) return option->get_items_expected_min() > 0;
  return false;
}

std::string PathOf(const std::vector<const CLI::App*>& chain) {
  std::string path;
  for (const CLI::App* app : chain) path += (path.empty() ? "" : " ") + app->get_name();
  return path;
}

std::string SeeHelp(const std::string& path) { return "; see kqhost help" + (path.empty() ? "" : " " + path); }

std::string Suggestion(const std::string& word, const CLI::App& app) {
  const std::string near = NearestName(word, SubcommandNames(app));
  return near.empty() ? "" : " (did you mean '" + near + "'?)";
}

}  // namespace

std::string NearestName(const std::string& word, const std::vector<std::string>& names) {
  std::string best;
  size_t bestDistance = 0;
  for (const std::string& name : names) {
    // A beginning of two or more letters wins at once, even over a closer name later in the list.
    if (word.size() >= 2 && name.compare(0, word.size(), word) == 0) return name;  // a beginning
    const size_t d = Distance(word, name);
    // The limit grows with the name: one edit up to five letters, two from six, three from nine.
    // "delte" is one edit from "delete" and is offered; "pritn" is two from "print" and is not. On
    // a tie the earlier name stays.
    if (d <= std::max<size_t>(1, name.size() / 3) && (best.empty() || d < bestDistance)) {
      best = name;
      bestDistance = d;
    }
  }
  return best;
}

UsageLine UsageOf(const CLI::App& root, const std::vector<std::string>& args, const CLI::ParseError& error) {
  std::vector<const CLI::App*> chain;  // the commands named, outermost first
  const CLI::App* at = &root;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--") break;
    if (word.size() > 1 && word[0] == '-') {
      // The value is skipped with its option, or the 202401 of "--month 202401" would be reported
      // as an unknown command. With "=" the value is in the same word.
      if (word.find('=') == std::string::npos && TakesValue(at, word)) ++i;
      continue;
    }
    // For "settle shw", settle is followed here; shw then matches nothing and gives "no action
    // 'shw' (did you mean 'show'?)". Under a command without actions, unmatched words are its
    // arguments and are passed over.
    if (const CLI::App* sub = Subcommand(*at, word)) {
      chain.push_back(at = sub);
      continue;
    }
    // A word that names no command where one is wanted: the program's
    // command, or the action of a command made of actions.
    if (at == &root || at->get_require_subcommand_min() > 0) {
      const std::string path = PathOf(chain);
      if (at == &root) return {"", "no command '" + word + "'" + Suggestion(word, *at) + SeeHelp("")};
      return {path, "no action '" + word + "'" + Suggestion(word, *at) + SeeHelp(path)};
    }
  }
  const std::string path = PathOf(chain);
  // The words ran out while a command or action was still wanted.
  if (at->get_require_subcommand_min() > 0) {
    if (at == &root) return {"", "no command given" + SeeHelp("")};
    std::string actions;
    for (const std::string& name : SubcommandNames(*at)) actions += (actions.empty() ? "" : ", ") + name;
    return {path, "which action? " + actions + SeeHelp(path)};
  }
  return {path, std::string(error.what()) + SeeHelp(path)};
}

}  // namespace kq::app
