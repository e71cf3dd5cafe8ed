#pragma once

#include "output.hpp"

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace lumora::test_support {

// Sends file descriptor 1 into a pipe while it lives; take() waits for the standard-output
// writer, restores the descriptor and returns what was written. Meant for small outputs, which fit the pipe's buffer.
class StdoutCapture {
public:
    StdoutCapture() {
        if (::pipe(pipe_) != 0 || (saved_ = ::dup(STDOUT_FILENO)) < 0 ||
            ::dup2(pipe_[1], STDOUT_FILENO) < 0) {
            throw std::runtime_error("cannot capture stdout");
        }
        ::close(pipe_[1]);
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    ~StdoutCapture() { restore(); }

    std::string take() {
        stdout_lines().drain(std::chrono::seconds(10));  // the writer thread's share
        restore();
        std::string text;
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(pipe_[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        }
        return text;
    }

private:
    void restore() {
        if (saved_ >= 0) {
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
    }

    int pipe_[2] = {-1, -1};
    int saved_ = -1;
};

}  // namespace lumora::test_support
