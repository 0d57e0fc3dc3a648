// The content checksum a recording names: its documented value, and what changes it.
#include "engine/content/ContentChecksum.h"
#include "support/TempDir.h"

#include "support/WebSkip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(ContentChecksum, WhatIsNotARegularFileIsRefusedByNameWithoutBlocking) {
    FF_SKIP_ON_WEB("a FIFO on the web's file system never blocks a reader");
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"a link to nothing", [](const std::filesystem::path& p) { std::filesystem::create_symlink("absent.json", p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        Write(dir / "a.json", "{}");
        c.make(dir / "templates_odd.json");
        std::string error;
        EXPECT_FALSE(engine::ContentChecksum(dir.path(), &error));
        EXPECT_NE(error.find("templates_odd.json: "), std::string::npos) << error;
    }
}

// The bytes are read in blocks: a file far larger than the memory a process may take is
// summed all the same, to the value of the file read whole.
TEST(ContentChecksum, AFileLargerThanTheMemoryAllowedIsStreamed) {
    FF_SKIP_ON_WEB("it limits a forked child's memory, and the web has no fork");
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit and AddressSanitizer's shadow memory do not mix";
#else
    testsupport::TempDir dir;
    constexpr uint64_t kSize = uint64_t(320) << 20;  // sparse: no disk space taken
    {
        std::ofstream out(dir / "big.bin", std::ios::binary);
        out.seekp(std::streamoff(kSize - 1));
        out.put('x');
    }
    // FNV-1a of "big.bin\0", the size, kSize - 1 zero bytes and 'x', worked out here.
    uint64_t h = 14695981039346656037ull;
    auto mix = [&](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    for (char c : std::string("big.bin")) mix(static_cast<unsigned char>(c));
    mix(0);
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>((kSize >> (8 * i)) & 0xff));
    // A zero byte only multiplies by the prime: kSize - 1 of them multiply by its power.
    uint64_t power = 1, base = 1099511628211ull;
    for (uint64_t n = kSize - 1; n; n >>= 1, base *= base)
        if (n & 1) power *= base;
    h *= power;
    mix('x');
    char expected[17];
    std::snprintf(expected, sizeof expected, "%016llx", static_cast<unsigned long long>(h));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for the program and a little more, far less than the file.
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        std::ifstream statm("/proc/self/statm");
        unsigned long long pages = 0;
        statm >> pages;
        limit.rlim_cur = pages * uint64_t(::sysconf(_SC_PAGESIZE)) + (uint64_t(128) << 20);
        ::setrlimit(RLIMIT_AS, &limit);
        std::string error;
        const std::optional<std::string> sum = engine::ContentChecksum(dir.path(), &error);
        ::_exit(sum && *sum == expected ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
}
