#pragma once
// Opening a web address in the desktop's browser (store pages, the privacy policy, advert icons).
//
// - Only a well-formed absolute http or https address is opened: a scheme of http or https
//   (any case), "://", a host (a DNS name, a dotted IPv4 address or a bracketed IPv6 one), an
//   optional port 1..65535, then a path, query and fragment of URL characters only (RFC 3986:
//   letters, digits, -._~ !$&'()*+,;= :@/? and %XX, one '#'). No whitespace, control characters or
//   non-ASCII bytes anywhere (those must be %-encoded), no user name or password in front of the
//   host, at most kMaxLength characters. Everything else is refused: other schemes, file paths,
//   relative or empty addresses.
// - Every request is logged, accepted or refused, with the address shown safely (cut to 200
//   characters, control bytes escaped) and kept in `requests()` for tests.
// - An accepted address is handed to the opener program (xdg-open) only when the settings allow
//   it; the default (headless) only logs. The program is started with posix_spawnp and an
//   argument vector of exactly {program, address}: no shell ever sees the address. The opener is
//   not waited for; finished ones are reaped on later requests and at destruction.
// - Main thread only.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace cb {

class WebOpener {
public:
    static constexpr std::size_t kMaxLength = 2048;

    struct Settings {
        bool launch = false;               // actually start the opener program
        std::string program = "xdg-open";  // looked up in PATH
    };

    struct Request {
        std::string address;
        const char* refusal = nullptr;  // why it was refused; null when accepted
        bool launched = false;          // the opener program was started
        bool accepted() const { return refusal == nullptr; }
    };

    WebOpener();
    explicit WebOpener(Settings settings);
    ~WebOpener();
    WebOpener(const WebOpener&) = delete;
    WebOpener& operator=(const WebOpener&) = delete;

    // True when the address was accepted (and, with launching allowed, the opener started).
    bool open(std::string_view address);

    // Null when the address may be opened; otherwise the reason, as the log line gives it.
    static const char* refusal(std::string_view address);

    const std::vector<Request>& requests() const { return requests_; }
    std::size_t openedCount() const;
    void forget() { requests_.clear(); }
    const Settings& settings() const { return settings_; }
    void setSettings(Settings settings) { settings_ = std::move(settings); }

    // Waits for every opener program started so far (tests).
    void waitForOpeners();

private:
    bool launch(const std::string& address);
    void reap(bool block);

    Settings settings_;
    std::vector<Request> requests_;
    std::vector<pid_t> children_;
};

}  // namespace cb
