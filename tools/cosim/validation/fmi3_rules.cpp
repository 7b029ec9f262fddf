/*
 * Holds an FMI 3.0 description to its rules, one function to a rule, each reading the description
 * and adding errors or warnings to the caller's list. Value references tie the parts together:
 * variableOf and exists resolve them for the checks of ModelStructure, derivatives and array
 * dimensions. The functions share no other state, so their order only decides the order of the
 * problems. Some skip an entry that another rule reports, so initialUnknownsListed and
 * continuousStates count on structure and derivatives being run too. The functions that read
 * description.fmi3 need it to be set.
 */
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>

#include "base/numbers.h"
#include "validation/rule_parts.h"

namespace cosim::fmi3 {

using checks::error;
using checks::Problems;
using checks::quoted;
using checks::warning;

namespace {

// The variable of a value reference, its aliases aside; nullptr for one that
// only a variable cosim cannot hold has, or none.
const Variable* variableOf(const ModelDescription& description, fmi2ValueReference vr) {
    // Aliases are passed over so that callers judge the variable itself. Where several variables
    // wrongly share the reference, the first in the description's order is returned.
    for (const Variable& variable : description.variables) {
        if (variable.valueReference == vr && !variable.alias) {
            return &variable;
        }
    }
    return nullptr;
}

// Wider than variableOf: it also accepts the reference of an unsupported variable. When exists is
// true and variableOf gives nullptr, the variable is there but its type and causality cannot be
// judged, and callers then skip those checks.
bool exists(const ModelDescription& description, fmi2ValueReference vr) {
    if (variableOf(description, vr) != nullptr) {
        return true;
    }
    for (const UnsupportedVariable& unsupported : description.unsupportedVariables) {
        if (unsupported.valueReference == vr) {
            return true;
        }
    }
    return false;
}

} // namespace

// A value reference is one variable; other names of it are <Alias> elements.
void uniqueValueReferences(const ModelDescription& description, Problems& problems) {
    // The unsupported variables go in first, so that a supported variable using one of their
    // references is reported, at its own line and with both names. emplace never replaces a name,
    // so later clashes are all reported against the first holder.
    std::map<fmi2ValueReference, std::string> first;
    for (const UnsupportedVariable& unsupported : description.unsupportedVariables) {
        first.emplace(unsupported.valueReference, unsupported.name);
    }
    for (const Variable& variable : description.variables) {
        if (variable.alias) {
            continue;
        }
        const auto [at, inserted] = first.emplace(variable.valueReference, variable.name);
        if (!inserted) {
            error(problems, variable.line,
                  "variables " + quoted(at->second) + " and " + quoted(variable.name) +
                      " have the same value reference " + std::to_string(variable.valueReference));
        }
    }
}

// Exactly one variable is the independent one, a float without a start.
void independentVariable(const ModelDescription& description, Problems& problems) {
    const Variable* independent = nullptr;
    for (const Variable& variable : description.variables) {
        if (variable.alias || variable.causality != Causality::independent) {
            continue;
        }
        // The first independent variable found is the one kept. A later one gets this warning
        // alone and its type is not looked at; three of them give two warnings, both naming the
        // first.
        if (independent != nullptr) {
            warning(problems, variable.line,
                    "variable " + quoted(variable.name) + " is a second independent variable, " +
                        "after " + quoted(independent->name));
            continue;
        }
        independent = &variable;
        if (!isFloat(variable.type)) {
            warning(problems, variable.line,
                    "the independent variable " + quoted(variable.name) + " is no Float32 or " +
                        "Float64 but " + fmi3Name(variable.type));
        }
    }
    if (independent == nullptr) {
        warning(problems, 0, "there is no independent variable (causality=\"independent\")");
    }
}

// Each element of ModelStructure names an existing variable of its kind by
// value reference, and so does each of its dependencies; every output is
// listed once.
void structure(const ModelDescription& description, Problems& problems) {
    // Dereferenced without a test, so description.fmi3 must be set. A missing ModelStructure gives
    // one warning and ends the check, or every output would be reported as missing from it as
    // well.
    const Fmi3ModelStructure& structure = description.fmi3->structure;
    if (!structure.present) {
        warning(problems, 0, "there is no ModelStructure");
        return;
    }
    // Co-simulation ignores the event indicators.
    const std::vector<Fmi3StructureEntry> none;
    // One loop serves the four lists, and the address of a list later selects the rules of its
    // kind. Without Model Exchange the last row points at the empty `none`, so its loop body does
    // not run and no event indicator is judged.
    const struct {
        const char* element;
        const std::vector<Fmi3StructureEntry>* entries;
    } lists[] = {
        {"Output", &structure.outputs},
        {"ContinuousStateDerivative", &structure.continuousStateDerivatives},
        {"InitialUnknown", &structure.initialUnknowns},
        {"EventIndicator", description.modelExchange ? &structure.eventIndicators : &none}};
    for (const auto& list : lists) {
        const std::string where = std::string("ModelStructure: ") + list.element;
        for (const Fmi3StructureEntry& entry : *list.entries) {
            // Nothing more can be said of an entry without a usable reference, so the loop moves
            // on; the same holds below for a reference that no variable has.
            if (!entry.valueReference) {
                error(problems, entry.line,
                      where + " has no valueReference that is a 32-bit unsigned number");
                continue;
            }
            const fmi2ValueReference vr = *entry.valueReference;
            if (!exists(description, vr)) {
                error(problems, entry.line,
                      where + " names value reference " + std::to_string(vr) +
                          ", which no variable has");
                continue;
            }
            // No `continue` here: the dependencies held in the entry, their kinds and the variable
            // itself are still checked, so one entry can give several problems.
            if (!entry.dependenciesValid) {
                error(problems, entry.line, where + ": a dependency is no value reference");
            }
            for (fmi2ValueReference dependency : entry.dependencies) {
                if (!exists(description, dependency)) {
                    error(problems, entry.line,
                          where + ": the dependency " + std::to_string(dependency) +
                              " is a value reference no variable has");
                }
            }
            checks::dependencyKinds(problems, entry.line, where + " " + std::to_string(vr),
                                    entry.dependencies.size(), entry.dependenciesGiven,
                                    entry.dependenciesKind,
                                    list.entries == &structure.initialUnknowns);
            // The reference exists at this point, so nullptr means a variable cosim cannot hold.
            // The rules below need its type, causality or variability, so they are left out for
            // it.
            const Variable* variable = variableOf(description, vr);
            if (variable == nullptr) {
                continue;
            }
            const std::string subject =
                where + " " + std::to_string(vr) + " is " + quoted(variable->name) + ", ";
            if (list.entries == &structure.outputs && variable->causality != Causality::output) {
                error(problems, entry.line,
                      subject + "which is no output (causality " + toString(variable->causality) +
                          ")");
            }
            // Both halves are needed: an Int32 with a derivative attribute is refused, and so is a
            // Float64 without one.
            if (list.entries == &structure.continuousStateDerivatives &&
                (!isFloat(variable->type) || !variable->derivative)) {
                error(problems, entry.line,
                      subject + "which is no float with a derivative attribute");
            }
            if (list.entries == &structure.eventIndicators &&
                (!isFloat(variable->type) || variable->variability != Variability::continuous)) {
                error(problems, entry.line,
                      subject + "which is no continuous float (" + fmi3Name(variable->type) +
                          ", variability " + toString(variable->variability) + ")");
            }
        }
    }
    // Duplicates are found in a pass of their own, by the second insert of a reference failing. An
    // output listed three times gives two warnings. The filled set then serves the opposite
    // question, which outputs are not listed at all.
    std::set<fmi2ValueReference> listed;
    for (const Fmi3StructureEntry& entry : structure.outputs) {
        const Variable* variable =
            entry.valueReference ? variableOf(description, *entry.valueReference) : nullptr;
        if (variable != nullptr && !listed.insert(*entry.valueReference).second) {
            warning(problems, entry.line,
                    "ModelStructure lists the Output " + quoted(variable->name) + " twice");
        }
    }
    // An alias shares the reference of its variable, so it is skipped; otherwise one missing
    // output would be reported once for each of its names.
    for (const Variable& variable : description.variables) {
        if (!variable.alias && variable.causality == Causality::output &&
            listed.count(variable.valueReference) == 0) {
            warning(problems, variable.line,
                    "the output " + quoted(variable.name) + " is missing from ModelStructure");
        }
    }
}

// The InitialUnknown elements list the initial unknowns, each once, and
// nothing else; a variable cosim cannot hold is not judged.
void initialUnknownsListed(const ModelDescription& description, Problems& problems) {
    // A missing ModelStructure is reported by structure, so nothing is added here.
    const Fmi3ModelStructure& structure = description.fmi3->structure;
    if (!structure.present) {
        return;
    }
    // Filled before any variable is judged, because whether a variable is an initial unknown can
    // depend on its being a state or a derivative. A listed derivative with reference 5 and
    // derivative="3" puts both 5 and 3 into the set.
    std::set<fmi2ValueReference> states; // and their derivatives
    for (const Fmi3StructureEntry& entry : structure.continuousStateDerivatives) {
        const Variable* derivative =
            entry.valueReference ? variableOf(description, *entry.valueReference) : nullptr;
        if (derivative != nullptr && derivative->derivative) {
            states.insert(derivative->valueReference);
            states.insert(static_cast<fmi2ValueReference>(*derivative->derivative));
        }
    }
    // Used in both directions below, for listed variables that should not be there and for
    // expected ones that are not, so that the two warnings rest on the same test.
    const auto expected = [&](const Variable& variable) {
        return checks::initialUnknown(variable, states.count(variable.valueReference) != 0);
    };
    std::set<fmi2ValueReference> listed;
    for (const Fmi3StructureEntry& entry : structure.initialUnknowns) {
        const Variable* variable =
            entry.valueReference ? variableOf(description, *entry.valueReference) : nullptr;
        if (variable == nullptr) {
            continue; // structure refuses it, or cosim cannot hold it
        }
        // The duplicate test comes first, so a variable that is no initial unknown and is listed
        // twice gets one warning of each sort, not the same one again.
        if (!listed.insert(variable->valueReference).second) {
            warning(problems, entry.line,
                    "ModelStructure lists the InitialUnknown " + quoted(variable->name) + " twice");
        } else if (!expected(*variable)) {
            warning(problems, entry.line,
                    "ModelStructure: InitialUnknown " + quoted(variable->name) + " (causality " +
                        toString(variable->causality) + ", initial " + toString(variable->initial) +
                        ") is no initial unknown");
        }
    }
    // The other direction: variables that ought to be listed. Aliases are left out, as the list is
    // kept by value reference and their variable answers for them.
    for (const Variable& variable : description.variables) {
        if (!variable.alias && expected(variable) && listed.count(variable.valueReference) == 0) {
            warning(problems, variable.line,
                    "the initial unknown " + quoted(variable.name) +
                        " is missing from ModelStructure's InitialUnknown elements");
        }
    }
}

// derivative="vr" names the float that the variable is the derivative of.
void derivatives(const ModelDescription& description, Problems& problems) {
    for (const Variable& variable : description.variables) {
        if (variable.alias || !variable.derivative) {
            continue;
        }
        const std::string subject = "variable " + quoted(variable.name) + ": derivative ";
        // In FMI 3.0 the attribute holds a value reference, not an index as in FMI 2.0, so it is
        // looked up directly among the references.
        const auto vr = static_cast<fmi2ValueReference>(*variable.derivative);
        if (!exists(description, vr)) {
            error(problems, variable.line,
                  subject + "names value reference " + std::to_string(vr) +
                      ", which no variable has");
            continue;
        }
        // nullptr here means that an unsupported variable has the reference; its type is not
        // judged.
        const Variable* state = variableOf(description, vr);
        if (state != nullptr && !isFloat(state->type)) {
            error(problems, variable.line,
                  subject + std::to_string(vr) + " is " + quoted(state->name) +
                      ", which is no float but " + fmi3Name(state->type));
        }
    }
}

// What a solver integrates: each ContinuousStateDerivative is the derivative
// of a state of its own, and both vary continuously. Only for an FMU that
// offers Model Exchange, as co-simulation does not integrate them.
void continuousStates(const ModelDescription& description, Problems& problems) {
    // Co-simulation alone leaves nothing to check, and an FMU that offers both kinds is still held
    // to the rule.
    if (!description.modelExchange) {
        return;
    }
    // Keyed by the state's reference and holding the name of the first derivative seen for it,
    // which the message about a second one quotes.
    std::map<fmi2ValueReference, std::string> derivativeOf; // by state
    for (const Fmi3StructureEntry& entry : description.fmi3->structure.continuousStateDerivatives) {
        const Variable* derivative =
            entry.valueReference ? variableOf(description, *entry.valueReference) : nullptr;
        if (derivative == nullptr || !derivative->derivative) {
            continue; // structure refuses it
        }
        const std::string subject = "ModelStructure: ContinuousStateDerivative " +
                                    std::to_string(derivative->valueReference) + " is " +
                                    quoted(derivative->name) + ", ";
        const auto vr = static_cast<fmi2ValueReference>(*derivative->derivative);
        const Variable* state = variableOf(description, vr);
        if (state == nullptr || !isFloat(state->type)) {
            continue; // derivatives refuses it
        }
        // This test and the next are independent: when derivative and state both fail to vary
        // continuously, the entry gets two errors.
        if (derivative->variability != Variability::continuous) {
            error(problems, entry.line,
                  subject + "which does not vary continuously (variability " +
                      toString(derivative->variability) + ")");
        }
        if (state->variability != Variability::continuous) {
            error(problems, entry.line,
                  subject + "the derivative of " + quoted(state->name) +
                      ", which is no continuous state (variability " +
                      toString(state->variability) + ")");
        }
        // If the entries 5 and 6 both have derivative="3", then 5 claims state 3 and the error is
        // placed at the entry of 6.
        const auto [at, inserted] = derivativeOf.emplace(vr, derivative->name);
        if (!inserted) {
            error(problems, entry.line,
                  subject + "a second derivative of the state " + quoted(state->name) + ", after " +
                      quoted(at->second));
        }
    }
}

// Works in two stages for each variable: first every Dimension is judged by itself, then the start
// values are counted against the product of the sizes. The second stage runs only if the first
// found nothing wrong, as `sized` records.
void dimensions(const ModelDescription& description, Problems& problems) {
    for (const Variable& variable : description.variables) {
        if (variable.alias) {
            continue;
        }
        bool sized = true;
        for (const Dimension& dimension : variable.dimensions) {
            const std::string subject = "variable " + quoted(variable.name) + ": a Dimension ";
            // The two has_value results are equal when both are given or neither is, and both
            // cases are wrong. Past this test exactly one is set, which is what allows the
            // dereferences of start and valueReference below.
            if (dimension.start.has_value() == dimension.valueReference.has_value()) {
                error(problems, dimension.line,
                      subject +
                          (dimension.start ? "has both a start and a valueReference"
                                           : "has neither a start nor a valueReference") +
                          ", where it takes one of them");
                sized = false;
                continue;
            }
            if (dimension.start) {
                if (!parseWhole<std::uint64_t>(trim(*dimension.start))) {
                    error(problems, dimension.line,
                          subject + "start " + quoted(*dimension.start) +
                              " is no 64-bit unsigned number");
                    sized = false;
                }
                continue;
            }
            // A Dimension whose parameter is unset and one whose parameter variableOf does not
            // find get the same error, which quotes the valueReference as it was written.
            const Variable* parameter =
                dimension.parameter ? variableOf(description, *dimension.parameter) : nullptr;
            if (parameter == nullptr) {
                error(problems, dimension.line,
                      subject + "valueReference " + quoted(*dimension.valueReference) +
                          " names no variable");
                sized = false;
            } else if (parameter->type != VariableType::UInt64 || !parameter->structural ||
                       !parameter->dimensions.empty()) {
                error(problems, dimension.line,
                      subject + "valueReference " + quoted(*dimension.valueReference) + " is " +
                          quoted(parameter->name) + ", which is no UInt64 structural parameter");
                sized = false;
            }
        }
        // Scalars, arrays without a start and types whose values are not numbers are left out,
        // since splitting at whitespace counts numbers only.
        if (!sized || variable.dimensions.empty() || !variable.start ||
            kindOf(variable.type) != ValueKind::number) {
            continue;
        }
        std::size_t values = 0;
        std::string_view rest = *variable.start;
        // Counts words: trim drops the leading blanks, then the characters up to the next blank
        // are removed. After the last word find_first_of returns npos, which min cuts to the
        // length left. " 1.5 2  3" gives 3. Without the trim a leading blank would be found at 0
        // and the loop would stand still.
        while (!(rest = trim(rest)).empty()) {
            rest.remove_prefix(std::min(rest.find_first_of(" \t\r\n"), rest.size()));
            ++values;
        }
        // The sizes' product, which may be more than a count holds: then it
        // is said as the sizes are.
        std::size_t elements = 1;
        std::string sizes;
        bool countable = true;
        for (const Dimension& dimension : variable.dimensions) {
            sizes += (sizes.empty() ? "" : "x") + std::to_string(dimension.size);
            // Tested before the multiplication, as unsigned overflow wraps silently. The test for
            // 0 comes first to avoid dividing by it. Once false, countable stays false, and the
            // wrapped product is then neither compared nor printed. Sizes 2 and 3 give 6 elements;
            // where the product does not fit, the message has the sizes joined by "x".
            countable = countable && (dimension.size == 0 || elements <= SIZE_MAX / dimension.size);
            elements *= static_cast<std::size_t>(dimension.size);
        }
        // One value is left alone: tools differ on whether it fills the array.
        if (values != 1 && (!countable || values != elements)) {
            warning(problems, variable.line,
                    "the array " + quoted(variable.name) + " has " + std::to_string(values) +
                        " start values for its " + (countable ? std::to_string(elements) : sizes) +
                        " elements");
        }
    }
}

// The schema lets any attribute onto CoSimulation, so an FMI 2.0 spelling
// passes it, and FMI 3.0 tools then ignore the capability.
void fmi2Spellings(const ModelDescription& description, Problems& problems) {
    const struct {
        const char* fmi2;
        const char* fmi3;
    } renamed[] = {{"canGetAndSetFMUstate", "canGetAndSetFMUState"},
                   {"canSerializeFMUstate", "canSerializeFMUState"},
                   {"providesDirectionalDerivative", "providesDirectionalDerivatives"}};
    // Each spelling gives one warning, at the line of CoSimulation. One that is not in the table
    // is still reported, only without the FMI 3.0 name: the table adds the hint and does not
    // decide what is wrong.
    for (const std::string& spelling : description.fmi3->fmi2Spellings) {
        std::string text = "CoSimulation: " + spelling + " is an FMI 2.0 attribute, which FMI " +
                           "3.0 tools ignore";
        for (const auto& name : renamed) {
            if (spelling == name.fmi2) {
                text += std::string("; FMI 3.0 spells it ") + name.fmi3;
            }
        }
        warning(problems, description.fmi3->coSimulationLine, text);
    }
}

// A Binary's start is the value the FMU begins with, held to the form and
// the limit that cosim holds a value given on its command line to.
void binaryStarts(const ModelDescription& description, Problems& problems) {
    for (const Variable& variable : description.variables) {
        if (variable.alias || variable.type != VariableType::Binary || !variable.start) {
            continue;
        }
        const std::string subject = "variable " + quoted(variable.name) + ": the start value ";
        // Whitespace around the digits is dropped first, as parseHex refuses a blank as it does
        // any other character that is no hexadecimal digit.
        const Result<Bytes> bytes = parseHex(trim(*variable.start));
        if (!bytes) {
            // The size is known only once the digits are read, so a start gets one of the two
            // warnings at most. With maxSize 2, "010203" is three bytes and is reported, while
            // "0102" just fits; without a maxSize any length passes.
            warning(problems, variable.line, subject + "is no Binary value: " + bytes.error());
        } else if (variable.maxSize && bytes->size() > *variable.maxSize) {
            warning(problems, variable.line,
                    subject + "has " + std::to_string(bytes->size()) +
                        " bytes, more than the maxSize " + std::to_string(*variable.maxSize));
        }
    }
}

} // namespace cosim::fmi3
