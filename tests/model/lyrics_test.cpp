/*
 * Tests parsing of pasted lyrics into typed lines, and the selection of sung lines. The parse
 * helper reduces each line to its kind and text and checks that no times are set, while show
 * renders results for failure output. The table covers section headers, repeat markers, inline
 * bracket notes, whitespace, byte-order marks and ad-lib detection.
 */
#include "model/lyrics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/json_text.hpp"

namespace m = melvox::model;
using m::LineKind;

namespace {

struct Out {
  LineKind kind;
  std::string text;
  // Defaulted equality lets whole result vectors be compared in one EXPECT_EQ.
  bool operator==(const Out&) const = default;
};

std::vector<Out> parse(const std::string& text) {
  std::vector<Out> out;
  for (const auto& l : m::parse_lyrics(text)) {
    EXPECT_FALSE(l.start_sec || l.end_sec);
    out.push_back({l.kind, l.text});
  }
  return out;
}

std::string show(const std::vector<Out>& v) {
  std::string s;
  for (const auto& o : v) s += std::string("[") + m::line_kind_name(o.kind) + " '" + o.text + "'] ";
  return s;
}

// A bracketed header becomes a Section with its trimmed inner text. Chorus, hook and refrain
// headers switch later lines to Chorus until the next header, while [Chorus:] and [Pre-Chorus] do
// not. Repeat markers such as [x2] or [3] yield nothing, and bracket notes inside a line are
// removed. Short drawn-out or all-capital lines like Hmmm or OH YEAH become Adlib outside chorus
// mode, but Hmm, a three-word capital line, digits and punctuation stay Verse.
TEST(LyricParser, Table) {
  const LineKind S = LineKind::Section, V = LineKind::Verse, C = LineKind::Chorus, A = LineKind::Adlib;
  struct Case {
    std::string text;
    std::vector<Out> want;
  };
  const Case cases[] = {
      {"", {}},
      {"\n\n  \r\n\t\n", {}},
      {"[Chorus]\nLa la la\n[Verse 2]\nHello", {{S, "Chorus"}, {C, "La la la"}, {S, "Verse 2"}, {V, "Hello"}}},
      {"[Chorus]\nHey\n[x2]\nHo\n", {{S, "Chorus"}, {C, "Hey"}, {C, "Ho"}}},
      {"[x2]\n[2x]\n[X3]\n[3]\n[ x12 ]", {}},
      {"[x]\n[x2x]\n[xx2]\n[2xx]\n[2 x]", {{S, "x"}, {S, "x2x"}, {S, "xx2"}, {S, "2xx"}, {S, "2 x"}}},
      {"[]\n[ ]\n[[Chorus]]", {}},
      {"[Intro] Hello", {{V, "Hello"}}},
      {"  [ Verse 1 ]  \r\r\r\n[Verse   1]", {{S, "Verse 1"}, {S, "Verse   1"}}},
      {"Hello [laughs] world\nHello [unfinished note\na ] b\n(x2)", {{V, "Hello world"}, {V, "Hello"}, {V, "a b"}, {V, "(x2)"}}},
      {"Ooooh yeah\nHmmm\nHmm\nOH YEAH\nI\nAaA", {{A, "Ooooh yeah"}, {A, "Hmmm"}, {V, "Hmm"}, {A, "OH YEAH"}, {A, "I"}, {A, "AaA"}}},
      {"OH YEAH BABY\n123\n!!!\n\xC3\x80\xC3\x89\nYeah!\n\xC3\x84\xC3\xA4\xC3\x84",
       {{V, "OH YEAH BABY"}, {V, "123"}, {V, "!!!"}, {V, "\xC3\x80\xC3\x89"}, {V, "Yeah!"}, {V, "\xC3\x84\xC3\xA4\xC3\x84"}}},
      // ß upper-cases to SS, so the line is not its own upper-case form.
      {"STRA\xC3\x9F" "E", {{V, "STRA\xC3\x9F" "E"}}},
      {"[Chorus]\nOOOH\n[Chorus:]\nOOOH\n[Pre-Chorus]\nx\n[HOOK]\ny\n[Refrain 2]\nz\n[Bridge]\nw",
       {{S, "Chorus"}, {C, "OOOH"}, {S, "Chorus:"}, {A, "OOOH"}, {S, "Pre-Chorus"}, {V, "x"}, {S, "HOOK"}, {C, "y"},
        {S, "Refrain 2"}, {C, "z"}, {S, "Bridge"}, {V, "w"}}},
      // Chorus mode survives blank and dropped lines; whitespace collapses (no-break space included).
      {"[chorus]\n\n[]\n  a \t  b\xC2\xA0" "c  ", {{S, "chorus"}, {C, "a b c"}}},
      // One leading byte-order mark is dropped; the first header stays a header.
      {"\xEF\xBB\xBF[Verse 1]\r\nHello", {{S, "Verse 1"}, {V, "Hello"}}},
      {"\xEF\xBB\xBF\xEF\xBB\xBFHi", {{V, "\xEF\xBB\xBFHi"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.want) << "input: " << c.text << "\ngot: " << show(parse(c.text));
}

TEST(LyricParser, FreshIdsInInputOrder) {
  // Four input lines give three results, because the [x2] marker is dropped.
  auto lines = m::parse_lyrics("[Intro]\na\n[x2]\nb");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].id, lines[1].id);
  EXPECT_NE(lines[1].id, lines[2].id);
  // Same clock digits or later, counters rising: the repeat marker took no identifier.
  uint64_t c0 = std::stoull(lines[0].id.substr(16), nullptr, 16);
  uint64_t c2 = std::stoull(lines[2].id.substr(16), nullptr, 16);
  EXPECT_EQ(c2, c0 + 2);
}

// Section lines are left out, and the rest keep their id and text in order. Each payload holds
// only id and text, in that key order.
TEST(SungLines, SkipSectionsAndKeepIds) {
  std::vector<m::LyricLine> lines = {{"s", "Intro", LineKind::Section, std::nullopt, std::nullopt},
                                     {"v", "a", LineKind::Verse, 1.0, std::nullopt},
                                     {"c", "b", LineKind::Chorus, std::nullopt, std::nullopt}};
  auto sung = m::sung_lines(lines);
  ASSERT_EQ(sung.size(), 2u);
  EXPECT_EQ(sung[0], (m::SungLine{"v", "a"}));
  EXPECT_EQ(sung[1], (m::SungLine{"c", "b"}));
  melvox::ordered_json arr = melvox::ordered_json::array();
  for (const auto& s : sung) arr.push_back(m::lyric_line_payload(s));
  EXPECT_EQ(m::write_json_compact(arr), R"([{"id":"v","text":"a"},{"id":"c","text":"b"}])");
  // A list holding only sections gives no sung lines.
  EXPECT_TRUE(m::sung_lines({lines[0]}).empty());
}

}  // namespace
