// The tests' scratch folders go where TMPDIR says, as a package build machine may set it.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "testSupport.h"

using testing_support::ScratchGameDir;

namespace {

// TMPDIR for the length of one case, put back as it was after it.
struct TmpDirSetting {
    std::string saved;
    bool wasSet;
    explicit TmpDirSetting(const char* value) {
        const char* old = std::getenv("TMPDIR");
        wasSet = old != nullptr;
        saved = wasSet ? old : "";
        if (value == nullptr) {
            unsetenv("TMPDIR");
        } else {
            setenv("TMPDIR", value, 1);
        }
    }
    ~TmpDirSetting() {
        if (wasSet) {
            setenv("TMPDIR", saved.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
};

std::string parentOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

} // namespace

TEST(ScratchGameDir, LivesWhereTmpdirSaysOrInTmp) {
    ScratchGameDir outer; // a TMPDIR of the test's own, removed with it
    const struct {
        const char* tmpdir;
        std::string parent;
    } cases[] = {
        {outer.root.c_str(), outer.root}, // an absolute TMPDIR is taken
        {nullptr, "/tmp"},                // none: /tmp
        {"", "/tmp"},                     // empty, as unset
        {"relative/dir", "/tmp"},         // not absolute: ignored, as a shell's mktemp does not
    };
    for (const auto& c : cases) {
        TmpDirSetting setting(c.tmpdir);
        ScratchGameDir dir;
        EXPECT_EQ(parentOf(dir.root), c.parent) << "TMPDIR=" << (c.tmpdir ? c.tmpdir : "(unset)");
        EXPECT_EQ(access(dir.data("title.png").c_str(), R_OK), 0) << dir.root;
    }
}
