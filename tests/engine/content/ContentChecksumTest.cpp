// The content checksum a recording names: its documented value, and what changes it.
#include "engine/content/ContentChecksum.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// Builds a small tree in a temporary directory and compares its checksum before and after each of
// several edits. Write creates missing parent folders and replaces the file; its stream is a
// temporary that closes at the end of the statement, so the bytes are out before Sum reads them.
// Sum fails the test and returns an empty string when there is no checksum.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Sum(const std::filesystem::path& dir) {
    std::string error;
    std::optional<std::string> sum = engine::ContentChecksum(dir, &error);
    EXPECT_TRUE(sum) << error;
    return sum.value_or("");
}

}  // namespace

TEST(ContentChecksum, IsTheDocumentedHashAndSeesEveryChangeButHiddenFiles) {
    testsupport::TempDir dir;
    Write(dir / "sub/b.txt", "hi");
    Write(dir / "a.json", "{}");
    Write(dir / ".editor.swp", "scratch");
    Write(dir / ".git/HEAD", "ref");
    // FNV-1a 64 over "a.json\0", 2 as 8 bytes little-endian, "{}", then the same for
    // "sub/b.txt" and "hi" (worked out apart from this code).
    const std::string base = Sum(dir.path());
    EXPECT_EQ(base, "63895d89f30bcaa8");
    EXPECT_EQ(Sum(dir.path()), base);

    // Each change comes with an undo, so every case starts from the same tree. In the last case
    // both versions join up to "{}hi", so the names and lengths hashed between the contents have
    // to tell them apart.
    const struct {
        const char* what;
        std::function<void()> change, undo;
    } changes[] = {
        {"a changed byte", [&] { Write(dir / "a.json", "[]"); }, [&] { Write(dir / "a.json", "{}"); }},
        {"an added file", [&] { Write(dir / "sub/c.txt", ""); }, [&] { std::filesystem::remove(dir / "sub/c.txt"); }},
        {"a renamed file", [&] { std::filesystem::rename(dir / "sub/b.txt", dir / "sub/d.txt"); },
         [&] { std::filesystem::rename(dir / "sub/d.txt", dir / "sub/b.txt"); }},
        {"bytes moved between files", [&] { Write(dir / "a.json", "{}h"); Write(dir / "sub/b.txt", "i"); },
         [&] { Write(dir / "a.json", "{}"); Write(dir / "sub/b.txt", "hi"); }},
    };
    for (const auto& c : changes) {
        c.change();
        EXPECT_NE(Sum(dir.path()), base) << c.what;
        c.undo();
        // The undo writes or renames files anew, so matching the base also shows that modification
        // times do not count.
        EXPECT_EQ(Sum(dir.path()), base) << c.what;
    }
    Write(dir / ".editor.swp", "other scratch");
    EXPECT_EQ(Sum(dir.path()), base) << "hidden files are not content";

    std::string error;
    EXPECT_FALSE(engine::ContentChecksum(dir / "absent", &error));
    EXPECT_NE(error.find("absent: not a directory"), std::string::npos) << error;
}
