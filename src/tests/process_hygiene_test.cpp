#include "output.hpp"
#include "process_hygiene.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumora {
namespace {

class ProcessHygieneDeathTest : public ::testing::Test {
protected:
    ProcessHygieneDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Exits 0 only if the statement's checks hold, so a crash or a failed check shows.
#define EXPECT_CHILD_SUCCEEDS(statement) \
    EXPECT_EXIT({ statement; std::exit(0); }, ::testing::ExitedWithCode(0), "")

TEST_F(ProcessHygieneDeathTest, ClosedStandardStreamsAreReopenedOnTheNullDevice) {
    EXPECT_CHILD_SUCCEEDS({
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        prepare_standard_streams();
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) != 0) std::exit(2);  // end of input
        write_stdout_line("{\"action\":\"log\"}");               // goes nowhere, no crash
        // A file opened now must not take over the number of standard output.
        const int opened = ::open("/dev/null", O_RDONLY);
        if (opened <= STDERR_FILENO) std::exit(3);
    });
}

TEST_F(ProcessHygieneDeathTest, AVanishedReaderCostsTheRecordNotTheProcess) {
    EXPECT_CHILD_SUCCEEDS({
        int fds[2];
        if (::pipe(fds) != 0) std::exit(2);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);  // the controller stopped reading
        prepare_standard_streams();
        write_stdout_line("lost");
        write_stdout_line("lost too");
    });
}

}  // namespace
}  // namespace lumora
