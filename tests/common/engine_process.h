// Runs the real engine binary over pipes, for tests of its protocols.
#pragma once
#include <string>
#include <vector>

// This test program runs under the address or thread sanitizer (which
// reserve terabytes of shadow memory and report leaks at exit).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// Settings small enough for tests: no test allocates the built-in 8 GB table.
extern const char* SMALL_INI;

struct RunResult {
    std::string out;
    int status;  // exit status, or -1 when killed
    bool timedOut;
};

// Starts the engine in a fresh folder holding `ini` as corvanite.ini, writes
// `input` to its standard input, closes it and collects everything it prints.
RunResult RunEngine(const std::string& input, const std::string& ini = SMALL_INI,
                    const std::vector<std::string>& args = {}, int timeoutSeconds = 120);

// An engine kept running for a conversation.
class EngineSession {
   public:
    explicit EngineSession(const std::string& ini = SMALL_INI, const std::vector<std::string>& args = {});
    // Starts `binary` in `workFolder` as it is, as a GUI would: no settings
    // written, and the folder stays when the session ends.
    EngineSession(const std::string& binary, const std::string& workFolder,
                  const std::vector<std::string>& args);
    ~EngineSession();
    void Send(const std::string& line);  // adds the line end
    void SendRaw(const std::string& text);
    void CloseInput();
    // Waits until a printed line contains `text`; returns that line ("" on timeout).
    std::string WaitFor(const std::string& text, double timeoutSeconds = 30);
    // Everything printed so far.
    const std::string& Output() const { return out_; }
    // Waits for the exit; returns the status or -1 on timeout (then kills it).
    int Wait(double timeoutSeconds = 30);
    // The process started (the engine once a shell has exec'd it); -1 once it has ended.
    int Pid() const { return pid_; }
    std::string folder;  // the engine's working directory

   private:
    void Start(const std::string& binary, const std::vector<std::string>& args);
    bool ReadSome(double timeoutSeconds);
    int pid_ = -1, in_ = -1, outFd_ = -1;
    bool ownsFolder_ = false;  // a folder made for the session goes with it
    std::string out_;
    size_t scanned_ = 0;
};

// A fresh empty folder under the test temp directory.
std::string MakeTempFolder();

// Plays a short game to the engine of s, as the limit tests do: two timed
// moves, a ponder that the opponent's move turns into a timed search (Black's
// clock ponderBtime ms), and an infinite analysis stopped once it has shown
// "info depth  infiniteDepth". Waits up to 60 s for each answer; returns ""
// when every one came, else the answer that did not.
std::string PlayShortGame(EngineSession& s, int ponderBtime, int infiniteDepth);
