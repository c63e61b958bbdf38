/*
 * Rewrites JSON content in two ways: it replaces ${name} placeholders with given values and
 * unrolls repeat blocks into lists. substitute copies a value through a Substituter, which looks
 * names up in the given table. expandValue walks a value in search of repeat blocks; expandRepeat
 * makes their copies by calling substitute on the "each" body, and expandValue then goes through
 * every copy again, so nested repeats unroll from the outside in. All steps append to one problem
 * list and draw on one budget, so a result counts only when no problem was added.
 */
#include "platform/content/ContentExpand.h"

#include <cctype>
#include <charconv>
#include <cstdint>

#include "platform/content/ContentError.h"

namespace cb::content {

using nlohmann::json;

namespace {

// Dumping as JSON adds the quotes and escapes control characters, so a name from content stays on
// one line of the message.
std::string quote(std::string_view s) { return json(std::string(s)).dump(); }

// Escaping keeps a key to one pointer segment: the key a/b under /x gives /x/a~1b.
std::string at(const std::string& pointer, std::string_view key) {
    return pointer + "/" + ContentErrors::escape(std::string(key));
}

// The casts matter: isalpha and isalnum are undefined for negative char values, which bytes
// outside ASCII can be.
bool validName(std::string_view name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

struct Placeholder {
    std::string name;
    // There is no operator precedence.
    std::vector<std::pair<char, std::int64_t>> steps;  // "+1", "*4": counted from an integer, left to right
    bool asText = false;                               // ":text": written as a text even when it is the whole value
    bool valid = false;
};

// Takes the text between ${ and }. For i*4+1:text the name is i, the steps are *4 and +1, and
// asText is set. An early return leaves valid false, which lookup reports.
Placeholder parsePlaceholder(std::string_view inner) {
    Placeholder p;
    // The suffix goes first, since the last step's digits must run to the end of the text.
    if (inner.ends_with(":text")) {
        p.asText = true;
        inner.remove_suffix(5);
    }
    std::size_t op = inner.find_first_of("+-*");
    p.name = std::string(inner.substr(0, op));
    while (op != std::string_view::npos) {
        const char kind = inner[op];
        std::size_t next = inner.find_first_of("+-*", op + 1);
        std::string_view digits =
            inner.substr(op + 1, next == std::string_view::npos ? std::string_view::npos : next - op - 1);
        std::int64_t k = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
        // The number must fill the whole gap between two operators, so i+2x is refused, and so is
        // i+-1, whose first gap is empty. A minus sign always splits the text, so k is never
        // negative.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || k > kMaxStep) return p;
        p.steps.emplace_back(kind, k);
        op = next;
    }
    p.valid = validName(p.name);
    return p;
}

class Substituter {
public:
    Substituter(const Names& names, Problems& problems, BuildBudget& budget)
        : names_(names), problems_(problems), budget_(budget) {}

    // Copies a value depth first, charging an entry before each value is made. Once the budget is
    // spent it returns null or a partly filled container, so callers must look at the budget or
    // the problems before using the result.
    json run(const json& value, const std::string& pointer) {
        if (!spend(BuildBudget::kEntryBytes, pointer)) return nullptr;
        if (value.is_string()) return text(value.get<std::string>(), pointer);
        if (value.is_array()) {
            json out = json::array();
            for (std::size_t i = 0; i < value.size() && !budget_.exhausted(); ++i)
                out.push_back(run(value[i], pointer + "/" + std::to_string(i)));
            return out;
        }
        if (!value.is_object()) return value;
        json out = json::object();
        // Inside "each", the names the block binds have no value yet, so their placeholders must
        // survive this walk for expandRepeat. The block's other fields are replaced now, which
        // lets a repeat count come from an outer parameter.
        const bool repeat = isRepeat(value);
        std::vector<std::string> bound;
        if (repeat)
            for (const char* key : {"as", "index"})
                if (auto it = value.find(key); it != value.end() && it->is_string())
                    bound.push_back(it->get<std::string>());
        for (const auto& [key, item] : value.items()) {
            if (budget_.exhausted()) break;
            std::string here = at(pointer, key);
            // Keys may hold placeholders too, but must end up as text. With i = 3 the key ${i}
            // yields a number and keeps its written form, while ${i:text} becomes 3.
            json newKey = text(key, here);
            std::string k = newKey.is_string() ? newKey.get<std::string>() : key;
            if (repeat && key == "each") {
                for (const auto& b : bound) deferred_.insert(b);
                out[k] = run(item, here);
                // Erasing by iterator removes one occurrence. Erasing by value would also drop the
                // same name bound by an enclosing repeat whose body is still being walked.
                for (const auto& b : bound) deferred_.erase(deferred_.find(b));
            } else {
                out[k] = run(item, here);
            }
        }
        return out;
    }

private:
    // Charges what the copy is about to make; the first refusal is reported where it happened.
    bool spend(std::uintmax_t bytes, const std::string& pointer) {
        if (budget_.spend(bytes)) return true;
        if (budget_.takeRefusal()) problems_.push_back({pointer, BuildBudget::refusal()});
        return false;
    }

    // What a placeholder stands for, or null (reported) when it cannot be replaced.
    const json* lookup(const Placeholder& p, const std::string& whole, const std::string& pointer) {
        if (!p.valid) {
            problems_.push_back({pointer,
                                 "a placeholder reads ${name}, or ${name+k}, ${name-k}, ${name*k} and their chains, "
                                 "optionally followed by :text, not " +
                                     quote(whole)});
            return nullptr;
        }
        auto it = names_.find(p.name);
        if (it == names_.end()) {
            problems_.push_back({pointer, "the parameter " + quote(p.name) + " is never given"});
            return nullptr;
        }
        return &it->second;
    }

    std::optional<json> withOffset(const json& v, const Placeholder& p, const std::string& pointer) {
        // Without steps a value of any type passes through; only counting needs an integer.
        if (p.steps.empty()) return v;
        if (!v.is_number_integer()) {
            problems_.push_back({pointer, quote(p.name) + " is not an integer, so it cannot be counted from"});
            return std::nullopt;
        }
        // Checked in the type it was read as, before any arithmetic: a huge unsigned value would
        // read as a negative one, and the most negative one has no magnitude to take.
        const bool inRange = v.is_number_unsigned()
                                 ? v.get<std::uint64_t>() <= kMaxCounted
                                 : v.get<std::int64_t>() >= -kMaxCounted && v.get<std::int64_t>() <= kMaxCounted;
        if (!inRange) {
            problems_.push_back({pointer, quote(p.name) + " is " + v.dump() + "; a count starts from an integer from " +
                                              std::to_string(-kMaxCounted) + " to " + std::to_string(kMaxCounted)});
            return std::nullopt;
        }
        // With |n| and k each at most kMaxCounted, no step overflows; each result is held to the
        // same range before the next.
        std::int64_t n = v.get<std::int64_t>();
        for (auto [kind, k] : p.steps) {
            // Steps apply strictly left to right: ${i+1*4} with i = 2 gives 3, then 12.
            n = kind == '+' ? n + k : kind == '-' ? n - k : n * k;
            if (n < -kMaxCounted || n > kMaxCounted) {
                problems_.push_back({pointer, "the count from " + quote(p.name) + " leaves the range from " +
                                                  std::to_string(-kMaxCounted) + " to " + std::to_string(kMaxCounted)});
                return std::nullopt;
            }
        }
        return json(n);
    }

    // Returns JSON rather than a string, because a text that is one placeholder takes the type of
    // its value: with n = 4, ${n} gives the number 4 and n=${n} gives the text n=4. After a
    // reported problem the text comes back as written; after a refused charge the result is null.
    json text(const std::string& s, const std::string& pointer) {
        if (s.find("${") == std::string::npos) {
            if (!spend(s.size(), pointer)) return nullptr;
            return s;
        }
        std::string out;
        std::size_t pos = 0;
        bool whole = false;
        json wholeValue;
        while (pos < s.size()) {
            std::size_t open = s.find("${", pos);
            if (open == std::string::npos) {
                if (!spend(s.size() - pos, pointer)) return nullptr;
                out += s.substr(pos);
                break;
            }
            std::size_t close = s.find('}', open);
            if (close == std::string::npos) {
                problems_.push_back({pointer, "an unclosed placeholder in " + quote(s)});
                return s;
            }
            if (!spend(open - pos, pointer)) return nullptr;
            out += s.substr(pos, open - pos);
            std::string token = s.substr(open, close - open + 1);
            Placeholder p = parsePlaceholder(std::string_view(s).substr(open + 2, close - open - 2));
            // Scanning resumes after the placeholder, so inserted text is not searched for
            // placeholders in this walk. The whole-value test below also relies on pos being moved
            // already.
            pos = close + 1;
            // Tested before the lookup, so a repeat's own name hides an outer one of the same
            // name. The token is kept with its steps and suffix for the later pass.
            if (p.valid && deferred_.count(p.name)) {
                if (!spend(token.size(), pointer)) return nullptr;
                out += token;
                continue;
            }
            const json* v = lookup(p, token, pointer);
            if (!v) return s;
            auto value = withOffset(*v, p, pointer);
            if (!value) return s;
            if (open == 0 && pos == s.size() && !p.asText) {
                // The value itself: a list or an object given costs what it holds, once more.
                if (!spendOn(*value, pointer)) return nullptr;
                whole = true;
                wholeValue = std::move(*value);
                break;
            }
            // A string is appended raw, since dump would put quotes around it; numbers and
            // booleans read the same either way.
            if (value->is_string()) {
                if (!spend(value->get_ref<const std::string&>().size(), pointer)) return nullptr;
                out += value->get<std::string>();
            } else if (value->is_number() || value->is_boolean()) {
                out += value->dump();
            } else {
                problems_.push_back(
                    {pointer, quote(p.name) + " is a list or an object; it cannot be written into a text"});
                return s;
            }
        }
        if (whole) return wholeValue;
        return out;
    }

    bool spendOn(const json& value, const std::string& pointer) {
        if (!budget_.spendOn(value)) {
            if (budget_.takeRefusal()) problems_.push_back({pointer, BuildBudget::refusal()});
            return false;
        }
        return true;
    }

    const Names& names_;
    Problems& problems_;
    BuildBudget& budget_;
    // Names bound by the repeat blocks whose "each" is being walked, one occurrence per block.
    std::multiset<std::string> deferred_;
};

}  // namespace

// Each call starts with no deferred names. That is why expandRepeat can pass a block's "each" body
// here and have the block's own names replaced, while repeats nested in it still keep theirs.
json substitute(const json& value, const Names& names, const std::string& pointer, Problems& problems,
                BuildBudget& budget) {
    return Substituter(names, problems, budget).run(value, pointer);
}

// Both keys are needed; an object with only one of them is ordinary data.
bool isRepeat(const json& value) { return value.is_object() && value.contains("repeat") && value.contains("each"); }

// Call only when isRepeat holds, as "repeat" and "each" are read unchecked. Outer names must be
// replaced beforehand: the copies see only this block's "as" and "index", and any other name is
// reported as never given. A refused block gives an empty list.
std::vector<json> expandRepeat(const json& block, const std::string& pointer, Problems& problems, std::size_t& copies,
                               BuildBudget& budget) {
    std::vector<json> out;
    for (const auto& [key, v] : block.items())
        if (key != "repeat" && key != "as" && key != "index" && key != "each")
            problems.push_back(
                {at(pointer, key), "unknown key " + quote(key) + " in a repeat block (repeat, as, index, each)"});
    const json& count = block["repeat"];
    std::vector<json> values;
    // An unsigned count too large for long long reads as negative here and is refused by the first
    // bound. The upper bound is checked before any values are built.
    if (count.is_number_integer() && count.get<long long>() >= 0 &&
        count.get<long long>() <= static_cast<long long>(kMaxRepeatCopies)) {
        // A count of 3 yields the values 0, 1 and 2, so "as" and "index" bind the same number.
        for (long long i = 0; i < count.get<long long>(); ++i) values.emplace_back(i);
    } else if (count.is_array()) {
        values.assign(count.begin(), count.end());
    } else {
        problems.push_back({at(pointer, "repeat"), "a repeat count is a non-negative integer (at most " +
                                                       std::to_string(kMaxRepeatCopies) + ") or a list, got " +
                                                       count.dump()});
        return out;
    }
    std::string as, index;
    for (auto [key, name] : {std::pair<const char*, std::string*>{"as", &as}, {"index", &index}}) {
        auto it = block.find(key);
        if (it == block.end()) continue;
        if (!it->is_string() || !validName(it->get<std::string>()))
            problems.push_back({at(pointer, key), "expected a name (letters, digits and _)"});
        else *name = it->get<std::string>();
    }
    if (as.empty() && index.empty() && !count.is_number_integer())
        problems.push_back({pointer, "a repeat over a list names its entry with \"as\""});
    // copies runs across all blocks sharing the counter, and nested ones multiply: 3 outer copies
    // with an inner repeat of 4 add 3 + 12 = 15. The check precedes the addition, so a refused
    // block adds nothing.
    if (copies + values.size() > kMaxRepeatCopies) {
        problems.push_back({at(pointer, "repeat"), "repeat blocks make more than " + std::to_string(kMaxRepeatCopies) +
                                                       " copies in this build"});
        return out;
    }
    copies += values.size();
    // All copies share this location, so a mistake in the body is reported once per copy at the
    // same pointer.
    const std::string each = at(pointer, "each");
    for (std::size_t i = 0; i < values.size() && !budget.exhausted(); ++i) {
        Names names;
        if (!as.empty()) names[as] = values[i];
        // Positions count from 0. Written second, the index wins if both fields give the same
        // name.
        if (!index.empty()) names[index] = static_cast<long long>(i);
        out.push_back(substitute(block["each"], names, each, problems, budget));
    }
    // The last copy may be cut short where the budget ran out, so none are handed on.
    if (budget.exhausted()) out.clear();
    return out;
}

// Searches depth first and stops at the first block found.
bool containsRepeat(const json& value) {
    if (isRepeat(value)) return true;
    if (value.is_array() || value.is_object())
        for (const auto& item : value)
            if (containsRepeat(item)) return true;
    return false;
}

// Keys are kept as they stand, since substitute is what replaces placeholders in them. A repeat
// that is not a list entry becomes a list itself.
json expandValue(const json& value, const std::string& pointer, Problems& problems, std::size_t& copies,
                 BuildBudget& budget) {
    if (budget.exhausted()) return nullptr;
    if (isRepeat(value)) {
        json out = json::array();
        for (json& copy : expandRepeat(value, pointer, problems, copies, budget)) {
            json expanded = expandValue(copy, at(pointer, "each"), problems, copies, budget);
            out.push_back(std::move(expanded));
        }
        return out;
    }
    if (value.is_array()) {
        json out = json::array();
        for (std::size_t i = 0; i < value.size(); ++i) {
            std::string here = pointer + "/" + std::to_string(i);
            // Copies are spliced into the surrounding list: an entry, a repeat of 2 and another
            // entry give four entries. If "each" is itself a repeat, every copy becomes a nested
            // list instead.
            if (isRepeat(value[i])) {
                for (json& copy : expandRepeat(value[i], here, problems, copies, budget))
                    out.push_back(expandValue(copy, at(here, "each"), problems, copies, budget));
            } else {
                out.push_back(expandValue(value[i], here, problems, copies, budget));
            }
        }
        return out;
    }
    if (value.is_object()) {
        json out = json::object();
        for (const auto& [key, item] : value.items())
            out[key] = expandValue(item, at(pointer, key), problems, copies, budget);
        return out;
    }
    return value;
}

}  // namespace cb::content
