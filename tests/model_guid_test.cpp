// The GUID is the fingerprint of the variable table: its parts held against
// published hash values and the IEEE bits the machine gives, and the whole
// against tables that differ from ours in one field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <regex>
#include <string>

#include "shared/model_identity.h"

namespace {

using namespace hallblock;

// Copies the bytes because reading a double through an integer pointer would break the aliasing
// rules.
std::uint64_t bitsOf(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

TEST(ModelGuid, DoubleBitsAreTheMachinesBits) {
    // 1.0 has the biased exponent 1023, or 0x3ff, and no fraction bits. For -2.0 the exponent is
    // 1024, or 0x400, and the sign bit raises the leading digits to 0xc00.
    EXPECT_EQ(fingerprint::doubleBits(1.0), 0x3ff0000000000000u);
    EXPECT_EQ(fingerprint::doubleBits(-2.0), 0xc000000000000000u);
    // The values cover zero, fractions that binary cannot hold exactly, far exponents both ways,
    // and 2^52 + 1, whose lowest fraction bit is set.
    for (double x : {0.0, 0.1, -0.35, 1e-300, 1e300, 4503599627370497.0}) {
        EXPECT_EQ(fingerprint::doubleBits(x), bitsOf(x)) << x;
    }
    for (const Variable& v : variables) {
        EXPECT_EQ(fingerprint::doubleBits(v.start), bitsOf(v.start)) << v.name;
    }
}

// The empty text feeds no byte, so its hash is the offset basis itself.
TEST(ModelGuid, Fnv1aGivesThePublishedValues) {
    const struct {
        const char* text;
        std::uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325u}, {"a", 0xaf63dc4c8601ec8cu}, {"foobar", 0x85944171f73967e8u}};
    for (const auto& k : cases) {
        fingerprint::Fnv1a h{fingerprint::fnv1aOffsetBasis};
        for (const char* c = k.text; *c != '\0'; ++c) {
            h.byte(static_cast<std::uint8_t>(*c));
        }
        EXPECT_EQ(h.state, k.hash) << k.text;
    }
}

TEST(ModelGuid, IsAVersion8UuidInBracesInLowerCase) {
    // The third group starts with the version digit 8. The fourth starts with 8, 9, a or b, the
    // digits whose top two bits are the variant 10.
    const std::regex form(
        "\\{[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\}");
    EXPECT_TRUE(std::regex_match(modelGuid, form)) << modelGuid;
}

TEST(ModelGuid, ChangesWithEveryFieldOfEveryVariable) {
    // Each change must really alter its field whatever the variable holds, hence the toggles. A
    // start of 0 becomes 1e-9, since scaling would leave it 0; other starts move by a few units in
    // the last place.
    const std::function<void(Variable&)> changes[] = {
        [](Variable& v) { v.name = "other"; },
        [](Variable& v) { v.valueReference += 1; },
        [](Variable& v) {
            v.causality = v.causality == Causality::local ? Causality::output : Causality::local;
        },
        [](Variable& v) {
            v.variability =
                v.variability == Variability::fixed ? Variability::tunable : Variability::fixed;
        },
        [](Variable& v) {
            v.initial = v.initial == Initial::exact ? Initial::calculated : Initial::exact;
        },
        [](Variable& v) { v.start = v.start == 0.0 ? 1e-9 : v.start * (1 + 1e-15); },
        [](Variable& v) { v.setAtSetup = !v.setAtSetup; },
        [](Variable& v) { v.unit = "K2"; },
        [](Variable& v) { v.relativeQuantity = !v.relativeQuantity; },
        [](Variable& v) { v.description = "other"; },
    };
    Variable table[variableCount];
    std::copy(std::begin(variables), std::end(variables), table);
    // The unchanged copy must give the GUID first; otherwise the inequalities below would prove
    // nothing.
    EXPECT_STREQ(fingerprint::guidOf(table).text, modelGuid);
    // The first, the twelfth and the last variable stand for the table, so a hash that skipped
    // either end would show.
    for (fmi2ValueReference i : {0u, 11u, variableCount - 1}) {
        for (const auto& change : changes) {
            // Restores the whole table, so that exactly one field differs in each comparison.
            std::copy(std::begin(variables), std::end(variables), table);
            change(table[i]);
            EXPECT_STRNE(fingerprint::guidOf(table).text, modelGuid) << variables[i].name;
        }
    }
    // One variable fewer.
    Variable shorter[variableCount - 1];
    std::copy(std::begin(variables), std::end(variables) - 1, shorter);
    EXPECT_STRNE(fingerprint::guidOf(shorter).text, modelGuid);
}

} // namespace
