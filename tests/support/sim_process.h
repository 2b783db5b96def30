#pragma once
// Runs controller-sim for a test: on a link in a temporary folder of its own, with its log
// of received lines and a control pipe there, stopped when the object goes.
//
//   cordalis::test::SimProcess sim;                       // plain controller
//   cordalis::test::SimProcess sim({.args = {"--row-ms", "50"},
//                                   .script = "after \"VR(91)=3\" +200 start\n"});
//   cordalis::test::SimProcess sim({.args = {"--trace-rows"}, .rowLines = 6});  // rows in lock-step with the exchanges
//   ... open sim.LinkPath() as the controller's port ...
//   sim.Control("set VR(19)=16384");                      // the machine now runs
//   EXPECT_TRUE(sim.WaitForLogLine("VR(18)=VR(18) OR 1"));
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "support/test_dir.h"

namespace cordalis::test {

// The controller-sim of this build ("" in a test built without it).
static inline std::string ControllerSimProgram()
{
#ifdef CORDALIS_CONTROLLER_SIM
    return CORDALIS_CONTROLLER_SIM;
#else
    return {};
#endif
}

struct SimOptions {
    std::vector<std::string> args{};  // further options (--row-ms, --silent, --reply-delay-ms, --set)
    std::string script{};             // rules, written to a file and passed with --script when not empty
    // Above 0: the controller's rows run in lock-step with the exchanges, each as long as this
    // many lines received (--step-ms 1 --row-ms N): its clock stands still between lines, so no
    // outcome depends on how fast this process runs. Six is a little less than a poll's
    // queries, as on a real link. A test that streams rows and checks that none is starved
    // or stale uses it; 0 runs the controller by the wall clock.
    int rowLines = 0;
};

// The TABLE lines a controller tracing its rows (--trace-rows) ran, in order, from its notes
// ("run block B: line"); a restart's move to its block is not a row.
std::vector<std::string> TraceRowsRun(const std::string& notes);

class SimProcess {
public:
    explicit SimProcess(SimOptions options = {}) : SimProcess(ControllerSimProgram(), std::move(options)) {}
    // Starts the program and waits until its link exists; throws std::runtime_error, with the
    // simulator's own messages, when it does not come up.
    SimProcess(const std::string& program, SimOptions options);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& Directory() const { return dir_.path(); }  // ends in "/"
    std::string LinkPath() const { return dir_.file("ttyTrio"); }
    std::string LogPath() const { return dir_.file("controller.log"); }

    // The lines received so far, in order.
    std::vector<std::string> LogLines() const;
    // Waits until the line has been received (count times in all); false once the time-out,
    // and at least the patience of support/patience.h, has passed.
    bool WaitForLogLine(const std::string& line, int timeoutMs = 5000, int count = 1) const;

    // One action or rule for the running simulator (see controller-sim --help), in force
    // before the next line that the simulator reads from the serial side.
    void Control(const std::string& text) const;
    void PressCycleStart() const { Control("start"); }

    bool Running();
    // Ends the simulator (its link goes with it); called by the destructor.
    void Stop();
    // What the simulator wrote to its standard error: the link, cycles, stalls, script errors.
    std::string Notes() const;
    pid_t Pid() const { return pid_; }

private:
    TempDir dir_;
    pid_t pid_ = -1;
};

} // namespace cordalis::test
