/*
 * Converts script words into typed values, and typed values back into message text. Input goes
 * from a word and a wanted kind through toScalar, which answers nullopt when the word does not
 * fit, and toArg builds on it for operation arguments. On the way out floating values share num,
 * so vectors, prefs and scalars show them alike. Nothing here keeps state, so calls may come in
 * any order.
 */
#include "app/scenario/ScenarioValues.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace cb::scenario {

std::string fixed6(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

std::string num(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // Six decimals first, then trimming: "3.000000" becomes "3." and then "3". The point stops the
    // zero stripping, so 100 stays "100".
    std::string s = fixed6(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0000001 formats as "-0.000000" and arrives here as "-0".
    if (s == "-0") s = "0";
    return s;
}

// Script words and scene texts are not always valid UTF-8; a bad byte shows as U+FFFD.
std::string jsonQuoted(std::string_view s) {
    // The `replace` handler matters: by default dump throws on invalid UTF-8. The `false` leaves
    // non-ASCII characters unescaped.
    return nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string vecText(Vec3 v) { return "(" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + ")"; }

std::string prefText(const PrefValue& v) {
    return std::string(prefTypeName(v.type())) + " " +
           (v.isInt() ? std::to_string(*v.intValue()) : num(*v.floatValue()));
}

Scalar scalarOf(const FieldInfo& f) {
    std::string_view t = f.typeName;
    // 8 is the length of "list of ", so "list of int" gives Int, the kind of one element.
    if (t.starts_with("list of ")) t.remove_prefix(8);
    if (t == "int") return Scalar::Int;
    if (t == "float") return Scalar::Float;
    if (t == "bool") return Scalar::Bool;
    if (t == "text") return Scalar::Text;
    return Scalar::None;
}

bool isReferenceField(const FieldInfo& f) {
    std::string_view t = f.typeName;
    if (t.starts_with("list of ")) t.remove_prefix(8);
    return t == "object" || t == "component";
}

// Quotes mark a word as text, so "3" in quotes is refused as a number.
std::optional<double> wordNumber(const Word& w) { return w.quoted ? std::nullopt : parseNumber(w.text); }
std::optional<int> wordInt(const Word& w) { return w.quoted ? std::nullopt : parseInt(w.text); }

std::optional<ScalarValue> toScalar(const Word& w, Scalar kind) {
    switch (kind) {
        case Scalar::Int:
            if (auto v = wordInt(w)) return ScalarValue(*v);
            return std::nullopt;
        case Scalar::Float:
            if (auto v = wordNumber(w)) return ScalarValue(static_cast<float>(*v));
            return std::nullopt;
        case Scalar::Bool:
            if (!w.quoted && (w.text == "true" || w.text == "false")) return ScalarValue(w.text == "true");
            return std::nullopt;
        case Scalar::Text: return ScalarValue(w.text);
        case Scalar::None: return std::nullopt;
    }
    return std::nullopt;
}

const char* scalarName(Scalar kind) {
    switch (kind) {
        case Scalar::Int: return "an int";
        case Scalar::Float: return "a float";
        case Scalar::Bool: return "true or false";
        case Scalar::Text: return "a text";
        case Scalar::None: return "nothing";
    }
    return "?";
}

std::string scalarText(const ScalarValue& v) {
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return num(*f);
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    return jsonQuoted(std::get<std::string>(v));
}

bool scalarEqual(const ScalarValue& a, const ScalarValue& b) {
    // Kinds must match before values count: int 1 and float 1 differ. It also makes the
    // std::get<float>(b) below valid.
    if (a.index() != b.index()) return false;
    // 0.5 and 0.50005 count as equal, while NaN equals nothing, itself included.
    if (auto* f = std::get_if<float>(&a)) return near(*f, std::get<float>(b), kDefaultTolerance);
    return a == b;
}

std::optional<Arg> toArg(const Word& w, ArgKind kind) {
    // An argument kind outside these four becomes None, which toScalar refuses.
    Scalar s = kind == ArgKind::Int     ? Scalar::Int
               : kind == ArgKind::Float ? Scalar::Float
               : kind == ArgKind::Bool  ? Scalar::Bool
               : kind == ArgKind::Text  ? Scalar::Text
                                        : Scalar::None;
    auto v = toScalar(w, s);
    if (!v) return std::nullopt;
    return std::visit([](const auto& x) { return Arg(x); }, *v);
}

}  // namespace cb::scenario
