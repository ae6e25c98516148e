// The standard streams as a careless launcher leaves them: closed (`2>&-`),
// or a pipe whose reader has gone (`2>&1 | true`). The program neither hangs
// on them nor dies of them, and its status stays its own.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "SwarmRun.h"

namespace {
// A pipe whose reading end is closed before the program starts, so that its
// first write meets no reader, as after `| true` has ended. The writing end
// is left to the child (not closed on exec) under the number `fd()`.
class PipeWithoutReader {
 public:
  PipeWithoutReader() {
    int ends[2];
    if (pipe(ends) != 0) return;
    close(ends[0]);
    fd_ = ends[1];
  }
  ~PipeWithoutReader() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// The program's command line run through sh with `redirections` applied,
// "PIPE" in them standing for the number of `pipe`'s writing end.
std::vector<std::string> redirected(std::string redirections, const PipeWithoutReader& pipe) {
  redirections = std::regex_replace(redirections, std::regex("PIPE"), std::to_string(pipe.fd()));
  std::vector<std::string> argv{"sh", "-c", "exec \"$0\" \"$@\" " + redirections};
  for (const std::string& arg : swarmCommand()) argv.push_back(arg);
  return argv;
}

struct StreamsCase {
  const char* name;
  const char* redirections;
  // Runs: a SIGTERM while it draws (status 0), the display killed while it
  // draws (status 1), or no display at all (status 1), `runs` times.
  enum class End { Sigterm, DisplayLost, NoDisplay } end;
  int runs;
};
void PrintTo(const StreamsCase& c, std::ostream* os) { *os << c.name; }

class Streams : public testing::TestWithParam<StreamsCase> {};
}  // namespace

// Mesa's verbose loader writes to standard error while the window is made:
// written into a display connection that took descriptor 2, it used to hang
// the start. A lost display's line written to a closed or readerless stream
// used to end the run with SIGPIPE.
TEST_P(Streams, NeitherHangNorEndTheRunOtherwiseThanItsOwnStatus) {
  using End = StreamsCase::End;
  const StreamsCase& c = GetParam();
  for (int run = 0; run < c.runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    PipeWithoutReader pipe;
    ASSERT_GE(pipe.fd(), 0);
    const std::vector<std::string> argv = redirected(c.redirections, pipe);
    ChildProcess::EnvChanges env{{"LIBGL_DEBUG", "verbose"}, {"WAYLAND_DISPLAY", std::nullopt}};
    if (c.end == End::NoDisplay) {
      env["DISPLAY"] = std::nullopt;
      ChildProcess app;
      ASSERT_TRUE(app.start(argv, env));
      const std::optional<int> status = app.wait(patienceSeconds);
      ASSERT_TRUE(status) << "still running without a display";
      EXPECT_EQ(exitCode(*status), 1) << describeStatus(*status);
      continue;
    }
    XSession session;
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(session.launch(argv, env));
    ASSERT_TRUE(session.waitForWindow()) << "no window: " << session.app().err();
    ASSERT_TRUE(session.waitForFrames(3)) << "not drawing";
    if (c.end == End::Sigterm) {
      ASSERT_TRUE(session.app().signal(SIGTERM));
    } else {
      session.stopServer();
    }
    const std::optional<int> status = session.app().wait(patienceSeconds);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(exitCode(*status), c.end == End::Sigterm ? 0 : 1) << describeStatus(*status);
  }
}

INSTANTIATE_TEST_SUITE_P(
    All, Streams,
    testing::Values(StreamsCase{"StderrClosedSigterm", "2>&-", StreamsCase::End::Sigterm, 1},
                    StreamsCase{"StderrClosedDisplayLost", "2>&-", StreamsCase::End::DisplayLost,
                                1},
                    StreamsCase{"PipeWithoutReaderNoDisplay", ">&PIPE 2>&PIPE",
                                StreamsCase::End::NoDisplay, 20},
                    StreamsCase{"PipeWithoutReaderDisplayLost", ">&PIPE 2>&PIPE",
                                StreamsCase::End::DisplayLost, 1}),
    [](const testing::TestParamInfo<StreamsCase>& info) { return std::string(info.param.name); });
