/*
 * Vets web addresses as text, records the requests and, when the settings allow it, starts an
 * opener process. open() first collects finished children, then asks refusal(), which checks
 * length and bytes, then the scheme, then the authority through checkAuthority and checkDnsName,
 * and last the path, query and fragment. The checks return null for a pass or a string literal
 * naming the first fault, so a Request can keep the reason without owning it. launch() adds
 * process ids to children_ and reap() takes them out.
 */
#include "platform/services/WebOpener.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/core/Log.h"

extern char** environ;

namespace cb {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The size test must come first, because this form of std::equal reads as many characters from b
// as a has. Lowercasing covers ASCII only, so the locale plays no part.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// RFC 3986 pchar, '/' and '?' (the path, query and fragment characters), '%' checked apart.
bool isPathChar(char c) {
    if (isAlpha(c) || isDigit(c)) return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':  // unreserved
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':  // sub-delims
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case ':':
        case '@':
        case '/':
        case '?': return true;
        default: return false;
    }
}

// The host must not be empty, since back() is read before the empty test; checkAuthority sees to
// that. The empty test here catches a host that was a single dot.
const char* checkDnsName(std::string_view host) {
    // The limit is 253 characters; a 254th is accepted only as the closing dot.
    if (host.size() > 254 || (host.size() == 254 && host.back() != '.')) return "the host name is too long";
    if (host.back() == '.') host.remove_suffix(1);  // a fully qualified name may end in a dot
    if (host.empty()) return "no host";
    // A host of digits and dots must pass as IPv4 and is not tried as a name: "1.2.3" is refused
    // for having three parts.
    if (std::all_of(host.begin(), host.end(), [](char c) { return isDigit(c) || c == '.'; })) {
        // Digits and dots only: a dotted IPv4 address, four numbers 0..255.
        int parts = 0;
        std::size_t at = 0;
        while (at <= host.size()) {
            std::size_t end = std::min(host.find('.', at), host.size());
            std::string_view part = host.substr(at, end - at);
            // The length test precedes std::stoi, so the number is at most 999 and the conversion
            // cannot throw.
            if (part.empty() || part.size() > 3 || std::stoi(std::string(part)) > 255) return "not an IPv4 address";
            ++parts;
            at = end + 1;
        }
        return parts == 4 ? nullptr : "not an IPv4 address";
    }
    std::size_t start = 0;
    // Runs once more when start equals the size, as above, so "a..b" and a second closing dot are
    // both caught as empty labels.
    while (start <= host.size()) {
        std::size_t end = host.find('.', start);
        if (end == std::string_view::npos) end = host.size();
        std::string_view label = host.substr(start, end - start);
        if (label.empty()) return "an empty label in the host name";
        if (label.size() > 63) return "a label of the host name is longer than 63 characters";
        if (label.front() == '-' || label.back() == '-') return "a label of the host name starts or ends with '-'";
        for (char c : label)
            if (!isAlpha(c) && !isDigit(c) && c != '-') return "a host name holds only letters, digits, '-' and '.'";
        start = end + 1;
    }
    return nullptr;
}

const char* checkAuthority(std::string_view authority) {
    if (authority.empty()) return "no host";
    // Looked for before the split at ':', or "user:pw@host" would be read as host "user" with a
    // bad port.
    if (authority.find('@') != std::string_view::npos) return "a user name or password before the host";
    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    // An IPv6 host has colons of its own, so the brackets decide where it ends and the port is
    // sought after them.
    if (authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return "an IPv6 host without its closing ']'";
        host = authority.substr(1, close - 1);
        if (host.empty() ||
            !std::all_of(host.begin(), host.end(), [](char c) { return isHex(c) || c == ':' || c == '.'; }) ||
            host.find(':') == std::string_view::npos)
            return "not an IPv6 address between '[' and ']'";
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return "characters after the IPv6 host";
            hasPort = true;
            port = after.substr(1);
        }
    } else {
        // Splits at the first colon; a further one lands in the port and fails the digit test, as
        // "1:2" does in "a:1:2".
        std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            hasPort = true;
        }
        if (host.empty()) return "no host";
        if (const char* why = checkDnsName(host)) return why;
    }
    if (hasPort) {
        // Five digits at most keep the sum below within 99999, so it cannot overflow. A colon with
        // nothing after it is refused.
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit))
            return "a port is 1 to 65535";
        long value = 0;
        for (char c : port) value = value * 10 + (c - '0');
        if (value < 1 || value > 65535) return "a port is 1 to 65535";
    }
    return nullptr;
}

// The address as a log line may show it: cut short, control and non-ASCII bytes escaped.
std::string shown(std::string_view address) {
    constexpr std::size_t kShown = 200;
    std::string out;
    // The cut counts bytes of the address, not of the output: an escaped byte takes four
    // characters.
    for (std::size_t i = 0; i < address.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        // The backslash is escaped too, so a literal "\x0a" in the address cannot be mistaken for
        // an escaped line feed.
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (address.size() > kShown) out += "... (" + std::to_string(address.size()) + " characters)";
    return out;
}

}  // namespace

WebOpener::WebOpener() = default;
WebOpener::WebOpener(Settings settings) : settings_(std::move(settings)) {}
// Collects finished openers without blocking; one still running is left to run on.
WebOpener::~WebOpener() { reap(false); }

const char* WebOpener::refusal(std::string_view address) {
    if (address.empty()) return "an empty address";
    if (address.size() > kMaxLength) return "longer than 2048 characters";
    // This scan comes first, so the checks after it see printable ASCII only. The cast matters
    // where char is signed: bytes above 0x7F would be negative.
    for (char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') return "a space in the address";
        if (c < 0x20 || c == 0x7F) return "a control character in the address";
        if (c > 0x7F) return "a non-ASCII byte in the address (it must be %-encoded)";
    }
    const std::size_t sep = address.find("://");
    if (sep == std::string_view::npos) return "not an absolute http or https address";
    const std::string_view scheme = address.substr(0, sep);
    if (!equalsNoCase(scheme, "http") && !equalsNoCase(scheme, "https"))
        return "only http and https addresses are opened";
    const std::string_view rest = address.substr(sep + 3);
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    if (const char* why = checkAuthority(rest.substr(0, authorityEnd))) return why;
    bool inFragment = false;
    const std::string_view tail = rest.substr(authorityEnd);
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i];
        if (c == '%') {
            // Both digits must lie inside the tail: "%4" at the very end is refused before tail[i
            // + 2] is read.
            if (i + 2 >= tail.size() || !isHex(tail[i + 1]) || !isHex(tail[i + 2]))
                return "a '%' not followed by two hex digits";
            i += 2;
        } else if (c == '#') {
            if (inFragment) return "a second '#' in the address";
            inFragment = true;
        } else if (!isPathChar(c)) {
            return "a character that does not belong in an address (\" < > \\ ^ ` { | } [ ])";
        }
    }
    return nullptr;
}

// The result tells whether the address passed refusal(); whether the opener started is kept in
// Request::launched.
bool WebOpener::open(std::string_view address) {
    reap(false);
    Request request{std::string(address), refusal(address), false};
    if (request.refusal) {
        Log::info("web address refused (", request.refusal, "): ", shown(address));
    } else if (!settings_.launch) {
        Log::info("web address opened: ", shown(address));
    } else {
        request.launched = launch(request.address);
        Log::info("web address opened: ", shown(address), request.launched ? "" : " (the opener could not start)");
    }
    // Read before the request is moved into the list.
    const bool accepted = request.accepted();
    requests_.push_back(std::move(request));
    return accepted;
}

std::size_t WebOpener::openedCount() const {
    return static_cast<std::size_t>(
        std::count_if(requests_.begin(), requests_.end(), [](const Request& r) { return r.accepted(); }));
}

bool WebOpener::launch(const std::string& address) {
    // posix_spawnp takes pointers to mutable characters, so argv points into these local copies,
    // which must outlive the call.
    std::string program = settings_.program;
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener must not read the game's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // The spawn functions return the error number itself, so errno is not consulted.
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Log::warning("web address: cannot start ", program, " (", std::strerror(error), ")");
        return false;
    }
    children_.push_back(pid);
    return true;
}

void WebOpener::reap(bool block) {
    std::erase_if(children_, [block](pid_t pid) {
        int status = 0;
        // With WNOHANG a child still running gives 0 and stays in the list.
        pid_t done = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        // An error such as ECHILD means there is nothing left to collect, so the id is dropped; an
        // interrupted wait keeps it for a later call.
        return done == pid || (done < 0 && errno != EINTR);
    });
}

void WebOpener::waitForOpeners() { reap(true); }

}  // namespace cb
