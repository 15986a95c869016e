// Stop requests as the module counts them from its stop signals.
#include "host/base/Signals.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A signal sent to the process group reaches the module directly and again through the
// launcher, its parent: the two copies are one request, in either order, while a copy that
// finds no other within a second is a request of its own. Run in a child of this process
// (which plays the launcher), so that its handlers stay there; it answers the counts.
TEST(Signals, ACopyFromTheParentAndOneFromElsewhereAreOneRequest) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "a page has no processes to signal";
#endif
    // 'd': from elsewhere (the child itself), 'p': from the parent, 'w': a second and more.
    const std::string steps = "dppddwp";
    const std::string expected = "112234";
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        installStopSignalHandlers();
        std::string counts;
        for (const char step : steps) {
            char ack = 0;
            if (step == 'd') ::kill(::getpid(), SIGTERM);
            // The parent signals before it answers: the handler has run when the answer is read.
            if (step == 'p' &&
                (::write(toParent[1], "p", 1) != 1 || ::read(toChild[0], &ack, 1) != 1))
                ::_exit(2);
            if (step == 'w') std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            if (step != 'w') counts += char('0' + stopRequestCount());
        }
        if (pendingStopSignal() != SIGINT) ::_exit(3);
        ::_exit(::write(toParent[1], counts.data(), counts.size()) == ssize_t(counts.size()) ? 0
                                                                                             : 4);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    std::string answer;
    for (char byte = 0; ::read(toParent[0], &byte, 1) == 1;) {
        if (byte != 'p') {
            answer += byte;
            continue;
        }
        ::kill(child, SIGINT);
        if (::write(toChild[1], "!", 1) != 1) break;
    }
    ::close(toParent[0]);
    ::close(toChild[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(answer, expected);
}

} // namespace
