#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if defined(CHARTREC_BINARY) && defined(VOLTMON_BINARY) && defined(CHARTVIEW_BINARY)

// --help is drawn from each program's option table: the manual page's
// OPTIONS must head the same options, each form once, so that an option
// added to a table and not to the manual (or dropped from one) is caught.
namespace {

std::string output_of(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

// "-h, --help" and "--from=S, --to=S" head two options each.
void add_forms(std::string tag, std::multiset<std::string>& forms) {
  for (std::size_t comma; (comma = tag.find(", ")) != std::string::npos; tag.erase(0, comma + 2)) {
    forms.insert(tag.substr(0, comma));
  }
  forms.insert(tag);
}

// Each option line of --help: two blanks, the tag, then two blanks or the
// line's end.
std::multiset<std::string> help_forms(const std::string& help) {
  std::multiset<std::string> forms;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -")) continue;
    add_forms(line.substr(2, line.find("  ", 2) - 2), forms);
  }
  return forms;
}

// A man page's font request as the reader sees it: "--display={auto|...}"
// read without its braces, which only group the choices.
std::string request_text(const std::string& line) {
  std::string text;
  bool quoted = false;
  for (std::size_t i = line.find(' ') + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      continue;
    } else if (c == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      if (next == 'f') ++i;                 // a font change
      if (next == '-') text += '-';
      if (next == '\\') text += '\\';
    } else if (c != '{' && c != '}') {
      text += c;
    }
  }
  return text;
}

// The tags of the OPTIONS section: the request after each .TP.
std::multiset<std::string> manual_forms(const std::string& page) {
  std::multiset<std::string> forms;
  std::ifstream in(page);
  bool in_options = false;
  bool after_tp = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH")) in_options = line == ".SH OPTIONS";
    if (in_options && after_tp && line.starts_with(".B")) add_forms(request_text(line), forms);
    after_tp = line == ".TP";
  }
  return forms;
}

std::string joined(const std::multiset<std::string>& forms) {
  std::string text;
  for (const std::string& form : forms) text += "  " + form + "\n";
  return text;
}

TEST(OptionsManual, EveryManualPageHeadsTheOptionsItsProgramsHelpLists) {
  const std::string man = std::string(TEST_SOURCE_DIR) + "/../../man/";
  for (const auto& [name, binary] : {std::pair{"chartrec", CHARTREC_BINARY}, std::pair{"voltmon", VOLTMON_BINARY},
                                     std::pair{"chartview", CHARTVIEW_BINARY}}) {
    SCOPED_TRACE(name);
    const std::multiset<std::string> help = help_forms(output_of(std::string(binary) + " --help"));
    const std::multiset<std::string> manual = manual_forms(man + name + ".1");
    ASSERT_GT(help.size(), 10u);
    EXPECT_EQ(joined(manual), joined(help)) << "man/" << name << ".1's OPTIONS against --help";
  }
}

TEST(OptionsManual, AManualTagReadsAsTheHelpWritesIt) {
  std::multiset<std::string> forms;
  add_forms(request_text(R"(.BR \-h ", " \-\-help)"), forms);
  add_forms(request_text(R"(.BI \-\-alarm= CHANNEL : \fR{\fBabove\fR|\fBbelow\fR}\fB: MILLIVOLTS\fR[\fB:\fIHYSTERESIS\fR])"),
            forms);
  EXPECT_EQ(joined(forms), joined({"--alarm=CHANNEL:above|below:MILLIVOLTS[:HYSTERESIS]", "--help", "-h"}));
  EXPECT_EQ(joined(help_forms("  --from=S              from\n  --serve-auth=FILE     x\n"
                              "  --board=sigrok:DRIVER[:KEY=VALUE]...\n    not a tag\n")),
            joined({"--board=sigrok:DRIVER[:KEY=VALUE]...", "--from=S", "--serve-auth=FILE"}));
}

}  // namespace

#endif
