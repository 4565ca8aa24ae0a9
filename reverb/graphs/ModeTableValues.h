#pragma once
// Building blocks of the mode tables: a recorded value (REAL or STRING, one dimension)
// and its four variants, one per mode, written once.
//
// Modes are indexed 0 "Mode44100", 1 "Mode48000", 2 "Mode88200", 3 "Mode96000".
// "Mode44100" and "Mode88200" run their reverb core at 44100 Hz, "Mode48000" and
// "Mode96000" at 48000 Hz; "Mode88200" and "Mode96000" belong to H6KAlgorithm88200.
//
// Thread: constant data, any thread.

#include <array>
#include <cstddef>
#include <initializer_list>

namespace zvb::modes
{

inline constexpr int kModeCount = 4;
inline constexpr std::array<const char*, kModeCount> kModeNames = {"Mode44100", "Mode48000", "Mode88200",
                                                                   "Mode96000"};
inline constexpr std::array<double, kModeCount> kModeHostRatesHz = {44100.0, 48000.0, 88200.0, 96000.0};
inline constexpr std::array<double, kModeCount> kModeCoreRatesHz = {44100.0, 48000.0, 44100.0, 48000.0};

// One recorded value: a one-dimensional REAL or STRING vector.
struct Value
{
    enum class Type
    {
        Real,
        String
    };
    static constexpr std::size_t kInline = 6;

    Type type = Type::Real;
    std::size_t count = 0;
    std::array<double, kInline> reals{};  // count <= kInline
    const double* longReals = nullptr;    // count > kInline: a constant array elsewhere
    std::array<const char*, 3> strings{}; // STRING elements

    constexpr double Real(std::size_t i) const { return count > kInline ? longReals[i] : reals[i]; }
};

constexpr Value Real(double v)
{
    Value value;
    value.count = 1;
    value.reals[0] = v;
    return value;
}

constexpr Value Reals(std::initializer_list<double> vs)
{
    Value value;
    for (double v : vs)
        value.reals[value.count++] = v;
    return value;
}

template <std::size_t N> constexpr Value Reals(const double (&vs)[N])
{
    static_assert(N > Value::kInline, "short vectors are written inline");
    Value value;
    value.count = N;
    value.longReals = vs;
    return value;
}

constexpr Value Str(const char* s)
{
    Value value;
    value.type = Value::Type::String;
    value.count = 1;
    value.strings[0] = s;
    return value;
}

constexpr Value Strs(std::initializer_list<const char*> ss)
{
    Value value;
    value.type = Value::Type::String;
    for (const char* s : ss)
        value.strings[value.count++] = s;
    return value;
}

// The four variants of one record. fromCoefficients marks the records whose values the
// coefficient block replaces; they are taken from the module's own outputs
// (ModeTableCoefficientValues.h) rather than written here.
struct Values
{
    std::array<Value, kModeCount> byMode{};
    bool fromCoefficients = false;
};

// The same value in all four tables.
constexpr Values Same(const Value& v)
{
    return {{v, v, v, v}};
}
// By core rate: 44100 Hz ("Mode44100", "Mode88200") and 48000 Hz ("Mode48000", "Mode96000").
constexpr Values Family(const Value& core44100, const Value& core48000)
{
    return {{core44100, core48000, core44100, core48000}};
}
// By graph: H6KAlgorithm44100 ("Mode44100", "Mode48000") and H6KAlgorithm88200.
constexpr Values ByGraph(const Value& graph44100, const Value& graph88200)
{
    return {{graph44100, graph44100, graph88200, graph88200}};
}
constexpr Values PerMode(const Value& m44100, const Value& m48000, const Value& m88200, const Value& m96000)
{
    return {{m44100, m48000, m88200, m96000}};
}
// Sent by the coefficient block at the first sample rate.
constexpr Values Coef()
{
    return {{}, true};
}

struct RecordSpec
{
    const char* block;
    const char* parameter;
    Values values;
};

} // namespace zvb::modes
