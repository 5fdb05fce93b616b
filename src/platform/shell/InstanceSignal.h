#pragma once
// The single-instance signal: the running copy listens on a per-user Unix
// socket named after the guard; a second copy connects and asks it to
// restore and raise its window. Standing in for a marked top-level window.
#include <functional>
#include <memory>
#include <string>

namespace shell {

class InstanceSignal {
public:
    ~InstanceSignal();
    // Starts listening under the name (escaped into the per-user runtime
    // folder). onRaise runs on the pumping thread (through PostTask) each
    // time another copy asks. Null when the socket cannot be made.
    static std::unique_ptr<InstanceSignal> Listen(const std::string& name, std::function<void()> onRaise);
    // Asks the copy listening under the name to raise its window. True when
    // a listener took the request (a window "carries the property").
    static bool RequestRaise(const std::string& name);
    // True while some copy listens under the name.
    static bool IsListening(const std::string& name);

private:
    InstanceSignal() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace shell
