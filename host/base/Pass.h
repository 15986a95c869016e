#pragma once

#include <compare>
#include <cstdint>

// A pass of the module's sampling loop: one conversion and the key poll that ends it. Passes
// count from 1, as the emulated PC numbers its conversions; the sample a pass takes counts from
// 0, as logs and the roll's times number samples. Here, and only here, the one becomes the other.
class Pass {
public:
    // Before the first pass.
    constexpr Pass() = default;
    // Pass `number`, counted from 1.
    static constexpr Pass numbered(uint64_t number) { return Pass(number); }
    // The pass that takes sample `index`, counted from 0.
    static constexpr Pass takingSample(uint64_t index) { return Pass(index + 1); }
    // The last pass before sample `index` is taken, at whose key poll a change from that sample
    // on is made.
    static constexpr Pass lastBeforeSample(uint64_t index) { return Pass(index); }
    // A pass no run reaches.
    static constexpr Pass never() { return Pass(UINT64_MAX); }

    constexpr uint64_t number() const { return count; }
    // The sample it takes; before the first pass, the first sample.
    constexpr uint64_t sampleIndex() const { return count > 0 ? count - 1 : 0; }

    constexpr Pass operator+(uint64_t passes) const { return Pass(count + passes); }
    constexpr Pass operator-(uint64_t passes) const { return Pass(count - passes); }
    friend constexpr auto operator<=>(const Pass&, const Pass&) = default;

private:
    constexpr explicit Pass(uint64_t number) : count(number) {}

    uint64_t count = 0;
};
