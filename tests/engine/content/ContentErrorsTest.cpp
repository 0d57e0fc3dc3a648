/*
 * Loads broken content files through ContentLibrary and holds the problem lines it gathers to
 * their exact text, and often to their number and order. The input is either the checked-in
 * fixtures below "bad" or files written into a temporary directory just before a library is opened
 * on it. A request goes in by template or scene name, and a refusal shows as a null template or
 * false plus lines in errors(). That list grows over a library's life, so tests take a fresh
 * library or clear it before comparing it whole. Object counts and gCreates show that a refused
 * file leaves nothing behind.
 */
#include "ContentTestTypes.h"
#include "support/TempDir.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentLoader.h"
#include "engine/platform/Log.h"
#include "support/WebSkip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <sys/stat.h>

using namespace engine;
using namespace contenttest;
using testsupport::TempDir;

namespace {

// One row of the table. The file is also the template name to ask for, so it has no ".json", and
// the line may name a different file than the one asked for, as the first cycle_a row does.
struct BadCase {
    const char* file;  // name below fixtures/bad
    const char* line;  // one problem line that loading it must report, exactly
};

// Two tests read this table: one loads each row's file in its own library, the other validates the
// whole directory at once, so each line has to come out the same and exactly once both ways. The
// cycle has two rows because it is closed in cycle_b.json while cycle_a.json only points there.
// Their text holds when the cycle is entered at cycle_a, so renaming either file can change what
// is reported.
const BadCase kBadCases[] = {
    {"syntax", "syntax.json: line 4, column 34: syntax error while parsing object key - unexpected '}'; "
               "expected string literal"},
    // The text the parser stopped in is never quoted: it may be a key or token.
    {"secret_token", "secret_token.json: line 2, column 42: syntax error while parsing value - invalid string: "
                     "forbidden character after backslash"},
    {"duplicate_key", "duplicate_key.json: line 4, column 3: key \"position\" appears twice in one object"},
    {"wrong_type", "wrong_type.json: Level/Segment 2/Deck: Probe.points[3]: expected [x, y, z], got \"a\""},
    {"unknown_type", "unknown_type.json: Root: components[1]: unknown component type \"Nope\""},
    {"unknown_field", "unknown_field.json: Root/A: Probe.sped: unknown field"},
    {"unknown_key", "unknown_key.json: Root: postion: unknown key (an object has name, active, position, rotation, "
                    "scale, components, children; an instance also template and set)"},
    {"missing_name", "missing_name.json: Root/children[1]: name: missing (every object needs a name)"},
    {"bad_enum", "bad_enum.json: Root: Probe.kind: expected one of small, large, got \"huge\""},
    {"out_of_range", "out_of_range.json: Root: Probe.count: number out of range, got 1e+20"},
    {"not_whole", "not_whole.json: Root: Probe.count: expected a whole number, got 2.5"},
    {"bad_reference", "bad_reference.json: Root/A: Probe.target: no object at \"../Missing\""},
    {"bad_absolute", "bad_absolute.json: Root/A: Probe.target: no object at \"/Other/A\" "
                     "(absolute paths start at the file's root \"/Root\")"},
    {"missing_component", "missing_component.json: Root/A: Probe.peer: object 'Root/B' has no Probe"},
    {"wrong_asset", "wrong_asset.json: Root: Probe.settings: asset 'leaf' is not a Settings"},
    {"missing_template", "missing_template.json: Root/Thing: template: template \"templates/nope\" not found "
                         "(no file templates/nope.json)"},
    {"cycle_a", "cycle_b.json: B/children[0]: template: template cycle: cycle_a -> cycle_b -> cycle_a"},
    {"cycle_a", "cycle_a.json: A/children[0]: template: template \"cycle_b\" has errors (see cycle_b.json)"},
    {"self_cycle", "self_cycle.json: Self/Again: template: template cycle: self_cycle -> self_cycle"},
    {"escape", "escape.json: Root/Evil: template: invalid template name \"../../etc/passwd\": "
               "\"..\" is not allowed (names stay inside the content directory)"},
    {"set_path", "set_path.json: Root/Leaf: set[\"Nope:Probe\"]: no object \"Nope\" in template \"leaf\""},
    {"set_escape", "set_escape.json: Root/Leaf: set[\"../X:Probe\"]: the object path must stay inside the "
                   "template copy (no leading \"/\", no \"..\")"},
    {"set_type", "set_type.json: Root/Leaf: set[\"Tip:Tag\"]: object \"Tip\" of template \"leaf\" has no Tag"},
    {"set_field", "set_field.json: Root/Leaf: set[\"Tip:Probe\"].sped: unknown field"},
};

// Compares whole lines, not parts of them. Expecting 1 therefore catches a missing or reworded
// line (0) as well as a problem reported twice (2).
std::size_t Count(const std::vector<std::string>& errors, const std::string& line) {
    return static_cast<std::size_t>(std::count(errors.begin(), errors.end(), line));
}

class ContentErrorsTest : public ::testing::Test {
protected:
    // gCreates is shared by the tests of one process, so it goes back to zero here. Otherwise
    // creations in an earlier test would break the checks that a refused file creates nothing.
    void SetUp() override {
        RegisterTestTypes();
        gCreates = 0;
    }
};

TEST_F(ContentErrorsTest, EachMalformedFileIsRefusedWithItsLocationAndLeavesNothing) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.file);
        // A new library for each row keeps the counts apart. With a shared one, the second cycle_a
        // row would meet the lines and the remembered results of the first.
        ContentLibrary lib(Fixtures("bad"));
        // Several fixtures refer to leaf, as a template or as an asset. Loading it before the
        // count is taken puts its objects into the baseline, so that they are not mistaken for
        // remains of the refused file.
        ASSERT_NE(lib.Template("leaf"), nullptr) << Lines(lib.errors());
        const std::size_t before = lib.library().objectCount();
        EXPECT_EQ(lib.Template(c.file), nullptr);
        // Only this line is counted, since a file may report others too: cycle_a gives at least
        // two.
        EXPECT_EQ(Count(lib.errors(), c.line), 1u) << "got:" << Lines(lib.errors());
        // Objects built before the problem was met have to be gone again, including those of
        // templates pulled in on the way.
        EXPECT_EQ(lib.library().objectCount(), before) << "a file with errors yields no objects";
    }
}

// Here one library meets all the fixtures, so a file reached both by itself and through another
// file's reference must still report its problem once. The message on failure includes the
// expected line because there is no trace per row.
TEST_F(ContentErrorsTest, ValidateAllCollectsTheProblemsOfEveryFileOnce) {
    ContentLibrary lib(Fixtures("bad"));
    EXPECT_FALSE(lib.ValidateAll());
    for (const BadCase& c : kBadCases) EXPECT_EQ(Count(lib.errors(), c.line), 1u) << c.line << "\ngot:" << Lines(lib.errors());
    // The table holds templates only. This line shows that validation reads the scenes as well.
    EXPECT_EQ(Count(lib.errors(), "scenes/broken.json: Broken/Wrong: Probe.flag: expected true or false, got a string"), 1u)
        << Lines(lib.errors());
    EXPECT_EQ(gCreates, 0);
}

TEST_F(ContentErrorsTest, AFileKeepsLoadingToReportAllItsProblems) {
    TempDir dir;
    std::ofstream(dir / "many.json") << R"({"name": "R", "bogus": 1, "components": [
        {"type": "Probe", "speed": "fast", "count": true, "target": "Nowhere"}, {"type": "Nope"}]})";
    ContentLibrary lib(dir.path());
    EXPECT_EQ(lib.Template("many"), nullptr);
    // The whole list is compared, so the order counts too. The unknown key of the object comes
    // first, then the components. Probe.count precedes Probe.speed although the file writes them
    // the other way round. The bad target comes last, after components[1], because references are
    // looked up once the components have been read.
    EXPECT_EQ(lib.errors(), (std::vector<std::string>{
                                "many.json: R: bogus: unknown key (an object has name, active, position, rotation, "
                                "scale, components, children; an instance also template and set)",
                                "many.json: R: Probe.count: expected a number, got a bool",
                                "many.json: R: Probe.speed: expected a number, got a string",
                                "many.json: R: components[1]: unknown component type \"Nope\"",
                                "many.json: R: Probe.target: no object at \"Nowhere\"",
                            }));
}

// A template named for later is not read with the file that names it: only its name is
// checked then; its own problems come (and are logged) when it is first asked for, once.
TEST_F(ContentErrorsTest, ATemplateForLaterIsReadWhenFirstAskedForAndItsProblemsComeThen) {
    TempDir dir;
    std::ofstream(dir / "good.json") << R"({"name": "Good", "components": [{"type": "Probe", "label": "ok"}]})";
    std::ofstream(dir / "broken.json") << R"({"name": "Broken", "components": [{"type": "Nope"}]})";
    std::ofstream(dir / "menu.json") << R"({"name": "Menu", "children": [
        {"name": "A", "components": [{"type": "Probe", "later": "good"}]},
        {"name": "B", "components": [{"type": "Probe", "later": "broken"}]}]})";
    std::ofstream(dir / "missing.json") << R"({"name": "M", "components": [{"type": "Probe", "later": "nope"}]})";
    ContentLibrary lib(dir.path());
    // Both children name a template for later, and one of those is broken. The menu must load with
    // no error at all, which shows that neither file's contents were needed yet.
    const Object* menu = lib.Template("menu");
    ASSERT_NE(menu, nullptr) << "the broken template is not read yet";
    EXPECT_TRUE(lib.errors().empty());
    const Probe& a = *menu->FindChild("A")->GetComponent<Probe>();
    const Probe& b = *menu->FindChild("B")->GetComponent<Probe>();
    ASSERT_NE(a.later.get(), nullptr);
    EXPECT_EQ(a.later.get()->GetComponent<Probe>()->label, "ok");
    // The late reference and a direct request give the same object: the template is kept by the
    // library, not built again for each user.
    EXPECT_EQ(a.later.get(), lib.Template("good"));

    std::vector<std::string> logged;
    // The sink writes into a local vector, so the old one has to be put back before the test ends.
    // The checks in between are EXPECTs on purpose of flow: an ASSERT failing there would return
    // with the sink still in place.
    auto old = Log::SetSink([&](LogLevel, std::string_view line) { logged.emplace_back(line); });
    EXPECT_EQ(b.later.get(), nullptr);
    // The second request must give null again without another report. The counts of 1 below, in
    // errors() and in the log, depend on this repeat.
    EXPECT_EQ(b.later.get(), nullptr);
    Log::SetSink(old);
    const std::string problem = "broken.json: Broken: components[0]: unknown component type \"Nope\"";
    EXPECT_EQ(Count(lib.errors(), problem), 1u);
    EXPECT_EQ(logged.size(), 1u);
    // The check of the size above does not stop the test, so an empty log is turned into npos here
    // instead of reading logged[0].
    EXPECT_NE(logged.empty() ? std::string::npos : logged[0].find(problem), std::string::npos);

    EXPECT_EQ(lib.Template("missing"), nullptr) << "a name that is no file is an error at once";
    EXPECT_EQ(Count(lib.errors(), "missing.json: M: Probe.later: template \"nope\" not found (no file nope.json)"), 1u);
}

TEST_F(ContentErrorsTest, ABrokenSceneLeavesNothingInTheWorldAndRunsNoHooks) {
    ContentLibrary lib(Fixtures("bad"));
    World world;
    // An object that was there before the load. The counts of 1 below then show that the failed
    // scene added nothing and also that clearing up after it did not touch the rest of the world.
    world.CreateObject("Kept");
    EXPECT_FALSE(lib.LoadScene(world, "scenes/broken"));
    EXPECT_EQ(Count(lib.errors(), "scenes/broken.json: Broken/Wrong: Probe.flag: expected true or false, got a string"), 1u)
        << Lines(lib.errors());
    EXPECT_EQ(world.objectCount(), 1u);
    EXPECT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(gCreates, 0);

    // The list still holds the problem of the broken scene, and the check at the end compares it
    // whole.
    lib.ClearErrors();
    // From here the world loads scenes through this library. A scene asked for as "nope" is looked
    // up as "scenes/nope", whereas LoadScene above was given the full name.
    lib.InstallSceneLoader(world);
    EXPECT_FALSE(world.LoadSceneNow("nope"));
    EXPECT_EQ(lib.errors(), (std::vector<std::string>{"scene \"scenes/nope\" not found (no file scenes/nope.json)"}));
}

TEST_F(ContentErrorsTest, NamesThatLeaveTheContentDirectoryAreRefused) {
    TempDir dir;
    std::filesystem::create_directories(dir / "content");
    // The target exists and is valid, so "../outside" and the link cannot be refused merely
    // because there is nothing to read.
    std::ofstream(dir / "outside.json") << R"({"name": "Outside"})";
    std::filesystem::create_symlink(dir / "outside.json", dir / "content/link.json");
    ContentLibrary lib(dir / "content");
    const char* names[] = {"../outside", "/etc/passwd", "a//b", "./x", "a\\b", "c:x", "templates/x.json", ""};
    for (const char* n : names) EXPECT_EQ(lib.Template(n), nullptr) << n;
    // The name itself is well formed. This one is refused for where the link leads, which is why
    // its message differs from those of the invalid names.
    EXPECT_EQ(lib.Template("link"), nullptr);
    // Each of the 8 names adds one line, in the order asked, and the link adds the ninth. This
    // must be an ASSERT because the checks below index into the list: [6] is "templates/x.json",
    // and back() is the link.
    ASSERT_EQ(lib.errors().size(), std::size(names) + 1) << Lines(lib.errors());
    EXPECT_EQ(lib.errors()[0], "invalid template name \"../outside\": \"..\" is not allowed (names stay inside the content directory)");
    EXPECT_EQ(lib.errors()[1], "invalid template name \"/etc/passwd\": names are relative to the content directory (no leading \"/\")");
    EXPECT_EQ(lib.errors()[6], "invalid template name \"templates/x.json\": write names without \".json\"");
    EXPECT_EQ(lib.errors().back(), "template \"link\": the file lies outside the content directory");
}

TEST_F(ContentErrorsTest, HugeAndDeeplyNestedFilesAreRefusedWithoutCrashing) {
    FF_SKIP_ON_WEB("it makes a FIFO, and node's file system shows FIFOs to wasm as regular files");
    TempDir dir;
    {
        // Each stream has its own block so that it is closed, and its text written out, before the
        // library reads the file.
        std::ofstream huge(dir / "huge.json");
        huge << R"({"name": "H", "components": [{"type": "Probe", "label": ")";
        // The label alone is as long as the limit, so the text around it takes the file over.
        huge << std::string(ContentLimits::kMaxFileBytes, 'x') << "\"}]}";
    }
    {
        std::ofstream deep(dir / "deep.json");
        // The text before the run is 57 characters long and leaves an object, a list and an object
        // open. The 126th "[" is thus level 3 + 126 = 129, at column 57 + 126 = 183. Changing this
        // prefix moves the column expected below.
        deep << "{\"name\": \"D\", \"components\": [{\"type\": \"Probe\", \"points\": "
             << std::string(100000, '[') << std::string(100000, ']') << "}]}";
    }
    {
        // Nested children just under the cap are fine.
        std::ofstream ok(dir / "ok.json");
        // Each of the 40 objects opens itself and its list of children, which makes 80 levels,
        // with the innermost list left empty.
        for (int i = 0; i < 40; ++i) ok << "{\"name\": \"n" << i << "\", \"children\": [";
        for (int i = 0; i < 40; ++i) ok << "]}";
    }
    std::filesystem::create_directory(dir / "folder.json");
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);  // would block a plain open
    ContentLibrary lib(dir.path());
    EXPECT_EQ(lib.Template("huge"), nullptr);
    EXPECT_EQ(lib.Template("deep"), nullptr);
    EXPECT_NE(lib.Template("ok"), nullptr);
    EXPECT_EQ(lib.Template("folder"), nullptr);
    EXPECT_EQ(lib.Template("pipe"), nullptr);
    // The lines stand in the order of the requests above, and "ok" adds none.
    EXPECT_EQ(lib.errors(), (std::vector<std::string>{
                                "huge.json: file is larger than 16 MiB",
                                // three levels open before the run: its 126th "[" is level 129
                                "deep.json: line 1, column 183: lists and objects nested deeper than 128 levels",
                                "folder.json: not a regular file",
                                "pipe.json: not a regular file",
                            }));
}

TEST_F(ContentErrorsTest, ARepeatedKeyIsFoundInObjectsOfFewAndOfManyKeys) {
    // An object's keys are compared one by one while it has few and kept in a set once it
    // has many; a key is only ever compared with the keys of its own object.
    auto weights = [](int n, const std::string& extra) {
        // Writes the keys k0 to k(n-1), each with the value 1. The extra text goes in as it is
        // before the closing brace, so it has to bring its own comma.
        std::string w = "{";
        for (int i = 0; i < n; ++i) w += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 1";
        return w + extra + "}";
    };
    auto file = [](const std::string& weights) {
        return R"({"name": "R", "components": [{"type": "Probe", "weights": )" + weights + "}]}";
    };
    struct Case {
        const char* name;
        std::string text;
        std::string repeated;  // empty: loads
    };
    // The repeat is always the last key written. In "last_of_few" it is the 17th and matches the
    // 16th, k15, so the newest of the earlier keys must be compared too.
    const Case cases[] = {
        {"few", file(weights(3, ", \"k1\": 2")), "k1"},
        {"many", file(weights(40, ", \"k7\": 2")), "k7"},
        {"last_of_few", file(weights(16, ", \"k15\": 2")), "k15"},
        {"distinct_many", file(weights(40, "")), ""},
        // The same keys in an object and in the objects inside it, or in sibling objects.
        {"nested", R"({"name": "R", "children": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}]}]})", ""},
    };
    TempDir dir;
    for (const Case& c : cases) std::ofstream(dir / (std::string(c.name) + ".json")) << c.text;
    for (const Case& c : cases) {
        ContentLibrary lib(dir.path());
        const Object* loaded = lib.Template(c.name);
        if (c.repeated.empty()) {
            EXPECT_NE(loaded, nullptr) << c.name << ": " << ::testing::PrintToString(lib.errors());
            continue;
        }
        EXPECT_EQ(loaded, nullptr) << c.name;
        // The last occurrence is the repeat, and it is the one the message points at. The quotes
        // keep k1 from matching k10. The file is a single line, so the column is the offset plus
        // one: in "few" the repeated k1 starts at offset 86, which is column 87.
        const std::size_t at = c.text.rfind("\"" + c.repeated + "\"");
        EXPECT_EQ(lib.errors(), (std::vector<std::string>{std::string(c.name) + ".json: line 1, column " +
                                                          std::to_string(at + 1) + ": key \"" + c.repeated +
                                                          "\" appears twice in one object"}))
            << c.name;
    }
}

TEST_F(ContentErrorsTest, LongValuesAreClippedInMessages) {
    TempDir dir;
    std::ofstream(dir / "long.json") << R"({"name": "L", "components": [{"type": "Probe", "speed": ")"
                                     << std::string(5000, 'z') << "\"}]}";
    ContentLibrary lib(dir.path());
    EXPECT_EQ(lib.Template("long"), nullptr);
    ASSERT_EQ(lib.errors().size(), 1u);
    // The value has 5000 characters, so a line this short cannot hold it whole. The bound leaves
    // room for the wording around the clipped value.
    EXPECT_LT(lib.errors()[0].size(), 400u);
}

}  // namespace
