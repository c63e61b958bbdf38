#pragma once
// What every part of a scenario run shares: how a command came out, and values as a script
// writes them and as messages show them.
//
// - Numbers in messages and traces use one text on every machine: at most six decimals, no
//   trailing zeros ("3", "0.5", "-0.333333"), "nan" and "inf" spelled out.
// - Script values (`set`, `expect field`, `call`) stay words until the field or operation they
//   go to is known; the conversions here turn them into its type or refuse.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "app/scenario/ScriptParser.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Math.h"
#include "platform/core/PrefValue.h"

namespace cb {

enum ScenarioExit : int { kScenarioPassed = 0, kScenarioFailed = 1, kScenarioUnusable = 2 };

namespace scenario {

// How a command came out. `expected` empty: the clause or command as written. An expectation
// says what it saw in `got` whether it held or not, so that `not` can say it too.
struct Outcome {
    int code = kScenarioPassed;
    std::string expected;
    std::string got;
    bool unresolved = false;  // a reference named nothing: neither a clause nor its `not` holds

    static Outcome ok() { return {}; }
    static Outcome fail(std::string got) { return {kScenarioFailed, {}, std::move(got)}; }
    static Outcome unusable(std::string expected, std::string got) {
        return {kScenarioUnusable, std::move(expected), std::move(got)};
    }
    static Outcome judged(bool holds, std::string seen) {
        return {holds ? kScenarioPassed : kScenarioFailed, {}, std::move(seen)};
    }
    static Outcome nothingAt(std::string why) {
        Outcome o = fail(std::move(why));
        o.unresolved = true;
        return o;
    }
    bool good() const { return code == kScenarioPassed; }
    Outcome& orExpect(const std::string& what) {
        if (expected.empty()) expected = what;
        return *this;
    }
};

inline constexpr double kDefaultTolerance = 1e-4;

std::string fixed6(double v);
// A number as a person writes it; the same text on every machine.
std::string num(double v);
std::string jsonQuoted(std::string_view s);
inline bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }
std::string vecText(Vec3 v);
std::string prefText(const PrefValue& v);

// The plain value kinds a script can read and write in a field (or a list of them).
enum class Scalar { Int, Float, Bool, Text, None };

Scalar scalarOf(const FieldInfo& f);
bool isReferenceField(const FieldInfo& f);
std::optional<double> wordNumber(const Word& w);
std::optional<int> wordInt(const Word& w);
std::optional<ScalarValue> toScalar(const Word& w, Scalar kind);
const char* scalarName(Scalar kind);
std::string scalarText(const ScalarValue& v);
bool scalarEqual(const ScalarValue& a, const ScalarValue& b);
std::optional<Arg> toArg(const Word& w, ArgKind kind);

}  // namespace scenario
}  // namespace cb
