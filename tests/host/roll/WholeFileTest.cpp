// A file of the roll that gets its name only once whole.
#include "host/roll/WholeFile.h"

#include "support/StripFiles.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether the folder's file system makes unnamed files; where it does not, a temporary name is
// seen while the file is written.
bool makesUnnamedFiles(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

// Until it is named, the name holds what it held before and nothing else is seen in the folder
// (but the temporary name, where the file has one); named, it is the new file, as readable as
// any file the user makes; dropped, it is gone.
TEST(WholeFile, TheNameHoldsTheOldFileUntilTheNewOneIsWhole) {
    const mode_t mask = ::umask(022);
    for (const WholeFile::Naming naming :
         {WholeFile::Naming::Unnamed, WholeFile::Naming::Temporary})
        for (const bool existed : {false, true})
            for (const bool named : {false, true}) {
                ScratchFolder scratch;
                const std::string path = (scratch / "r.pdf").string();
                if (existed) std::ofstream(path) << "the older roll";
                const std::vector<std::string> before = folderListing(scratch.path);
                const std::string what =
                    std::string(naming == WholeFile::Naming::Unnamed ? "unnamed" : "temporary") +
                    (existed ? ", over a file" : "") + (named ? ", named" : "");
                {
                    WholeFile file(path, naming);
                    std::string error;
                    ASSERT_TRUE(file.open(error)) << error;
                    ASSERT_GT(std::fputs(std::string(100000, 'x').c_str(), file.stream()), 0);
                    ASSERT_EQ(std::fflush(file.stream()), 0);
                    EXPECT_EQ(readWholeFile(path), existed ? "the older roll" : "") << what;
                    const size_t extra =
                        naming == WholeFile::Naming::Temporary || !makesUnnamedFiles(scratch.path)
                            ? 1
                            : 0;
                    EXPECT_EQ(folderListing(scratch.path).size(), before.size() + extra) << what;
                    if (named) {
                        ASSERT_TRUE(file.name(error)) << error;
                    }
                }
                if (named) {
                    EXPECT_EQ(readWholeFile(path), std::string(100000, 'x')) << what;
                    EXPECT_EQ(folderListing(scratch.path), std::vector<std::string>{"r.pdf"});
                    struct stat status {};
                    ASSERT_EQ(::stat(path.c_str(), &status), 0);
                    EXPECT_EQ(status.st_mode & 0777, 0644u) << what;
                } else {
                    EXPECT_EQ(folderListing(scratch.path), before) << what;
                    EXPECT_EQ(readWholeFile(path), existed ? "the older roll" : "") << what;
                }
            }
    ::umask(mask);
}

// A disk that refuses the bytes (here the file size limit, as a full disk would) is the reason
// given, and nothing is left; in a process of its own, which the limit would end otherwise.
TEST(WholeFile, ARefusedWriteIsTheReasonGivenAndLeavesNothing) {
    ScratchFolder scratch;
    const std::string path = (scratch / "r.pdf").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WholeFile file(path);
        std::string error;
        if (!file.open(error)) ::_exit(2);
        std::fputs(std::string(200000, 'x').c_str(), file.stream());
        ::_exit(!file.name(error) && error == std::strerror(EFBIG) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(folderListing(scratch.path).empty());

    WholeFile missing("/nonexistent/folder/r.pdf");
    std::string error;
    EXPECT_FALSE(missing.open(error));
    EXPECT_EQ(error, std::strerror(ENOENT));
}

} // namespace
