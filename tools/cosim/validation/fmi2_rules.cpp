/*
 * Checks an FMI 2.0 model description and appends what it finds to the caller's problem list,
 * leaving the description unchanged. Variables are named by their 1-based position, so
 * ModelStructure entries and derivative attributes are resolved through one bounds-checked lookup
 * whose null result means a bad index. The functions pass no state to one another; the listing
 * checks skip bad indices that structureIndices reports as errors. Those that read ModelStructure
 * or the undefined names dereference description.fmi2 unchecked, so it must be set before they
 * run.
 */
#include <map>
#include <set>

#include "validation/rule_parts.h"

namespace cosim::fmi2 {

using checks::error;
using checks::Problems;
using checks::quoted;
using checks::warning;

namespace {

// The variable at a 1-based index of ModelVariables, or nullptr.
const Variable* at(const ModelDescription& description, std::size_t index) {
    // Index 0 has to be refused before the subtraction below, which would wrap around in an
    // unsigned type. With three variables, 1 gives variables[0], 3 gives variables[2], and 0 and 4
    // give nullptr.
    if (index == 0 || index > description.variables.size()) {
        return nullptr;
    }
    return &description.variables[index - 1];
}

std::string outOfRange(const ModelDescription& description, std::size_t index) {
    // Index 0 is put in words, as no variable has that position and the number alone would not
    // tell the reader what is wrong. Index 9 of 4 variables reads "index 9 is out of range: there
    // are 4 variables".
    return "index " +
           (index == 0 ? std::string("that is no whole number from 1") : std::to_string(index)) +
           " is out of range: there are " + std::to_string(description.variables.size()) +
           " variables";
}

} // namespace

// An <Unknown> names a variable that exists, and so does each of its
// dependencies; the lists say what they list.
void structureIndices(const ModelDescription& description, Problems& problems) {
    const Fmi2ModelStructure& structure = description.fmi2->structure;
    // The table lets one loop serve the three lists. The address of a list also serves as its
    // identity below, where a rule holds for one list only, so the entries must point at the
    // vectors in structure and not at copies.
    const struct {
        const char* list;
        const std::vector<Unknown>* unknowns;
    } lists[] = {{"Outputs", &structure.outputs},
                 {"Derivatives", &structure.derivatives},
                 {"InitialUnknowns", &structure.initialUnknowns}};
    for (const auto& list : lists) {
        for (const Unknown& unknown : *list.unknowns) {
            const std::string where = std::string("ModelStructure/") + list.list + ": Unknown ";
            const Variable* variable = at(description, unknown.index);
            if (variable == nullptr) {
                error(problems, unknown.line, where + outOfRange(description, unknown.index));
                // The remaining checks need the variable, so an entry with a bad index gets this
                // one error and its dependencies are not looked at.
                continue;
            }
            // A bad dependency doesn't end the checks of the entry: two bad ones give two errors,
            // both at the line of the Unknown.
            for (std::size_t dependency : unknown.dependencies) {
                if (at(description, dependency) == nullptr) {
                    error(problems, unknown.line,
                          where + "dependency " + outOfRange(description, dependency));
                }
            }
            // The last argument is true for InitialUnknowns only, where the kinds fixed, tunable
            // and discrete are reported as well as unknown words.
            checks::dependencyKinds(problems, unknown.line, where + std::to_string(unknown.index),
                                    unknown.dependencies.size(), unknown.dependenciesGiven,
                                    unknown.dependenciesKind,
                                    list.unknowns == &structure.initialUnknowns);
            const std::string subject =
                where + std::to_string(unknown.index) + " is " + quoted(variable->name) + ", ";
            if (list.unknowns == &structure.outputs && variable->causality != Causality::output) {
                error(problems, unknown.line,
                      subject + "which is no output (causality " + toString(variable->causality) +
                          ")");
            }
            // A Real of FMI 2.0 is held as Float64. Both conditions are needed: a Real without the
            // derivative attribute is refused here just as an Integer is. Whether the attribute
            // points at a Real is left to derivativeIndices.
            if (list.unknowns == &structure.derivatives &&
                (variable->type != VariableType::Float64 || !variable->derivative)) {
                error(problems, unknown.line,
                      subject + "which is no Real with a derivative attribute");
            }
        }
    }
}

// derivative="i" names the Real that the variable is the derivative of.
void derivativeIndices(const ModelDescription& description, Problems& problems) {
    for (const Variable& variable : description.variables) {
        if (!variable.derivative) {
            continue;
        }
        const std::string subject = "variable " + quoted(variable.name) + ": derivative ";
        // The attribute is a position in ModelVariables, counted from 1 like the index of an
        // Unknown, and not a value reference.
        const Variable* state = at(description, *variable.derivative);
        if (state == nullptr) {
            error(problems, variable.line, subject + outOfRange(description, *variable.derivative));
        } else if (state->type != VariableType::Float64) {
            error(problems, variable.line,
                  subject + std::to_string(*variable.derivative) + " is " + quoted(state->name) +
                      ", which is no Real but " + toString(state->type, description.version));
        }
    }
}

// Aliases share a value reference within a base type, Integer and
// Enumeration counting as one. Of a set, one variable at most may be set by
// the importer, one non-constant at most has a start value, constants are
// aliases only of constants with the same start, and units agree.
void aliasSets(const ModelDescription& description, Problems& problems) {
    // The key is base type and value reference together, since the same number in two base types
    // is no alias. An Integer and an Enumeration with reference 5 fall into one set, a Real with
    // reference 5 into another. The pointers refer into description.variables, which stays
    // unchanged while they are in use.
    std::map<std::pair<int, fmi2ValueReference>, std::vector<const Variable*>> sets;
    for (const Variable& variable : description.variables) {
        const VariableType base =
            variable.type == VariableType::Enumeration ? VariableType::Int32 : variable.type;
        sets[{static_cast<int>(base), variable.valueReference}].push_back(&variable);
    }
    for (const auto& [key, members] : sets) {
        // A reference with a single variable has no aliases, and the rules below compare members
        // with one another.
        if (members.size() < 2) {
            continue;
        }
        // These five hold what has been seen of the current set and start empty for each set.
        // Members come in the order of description.variables, so the errors name the earlier
        // variable first.
        const Variable* settable = nullptr;
        const Variable* started = nullptr;
        const Variable* constant = nullptr;
        const Variable* variable = nullptr;
        const Variable* united = nullptr;
        // `member` is one of those that only one alias may be: the first
        // such, or an error beside it.
        const fmi2ValueReference reference = key.second;
        const auto onlyOne = [&problems, reference](const Variable*& first, const Variable* member,
                                                    const char* what) {
            if (first != nullptr) {
                error(problems, member->line,
                      "variables " + quoted(first->name) + " and " + quoted(member->name) +
                          " are aliases (value reference " + std::to_string(reference) + ") that " +
                          what);
            }
            // The slot moves on to the latest member even after an error, so a further alias is
            // compared with its direct predecessor. Settable aliases a, b and c give two errors,
            // one for a and b and one for b and c.
            first = member;
        };
        for (const Variable* member : members) {
            const bool isConstant = member->variability == Variability::constant;
            // whyNotSettable gives a reason when the importer may not set the variable, so an
            // empty result marks a settable one.
            if (!whyNotSettable(*member)) {
                onlyOne(settable, member, "may both be set");
            }
            // Constants are left out because they may repeat a start value among themselves,
            // provided it is the same; that is compared below.
            if (!isConstant && member->start) {
                onlyOne(started, member, "both have a start value");
            }
            if (isConstant) {
                if (constant != nullptr && constant->start != member->start) {
                    error(problems, member->line,
                          "the constants " + quoted(constant->name) + " and " +
                              quoted(member->name) + " are aliases with different start values");
                }
                // The first constant stays the reference for later ones, unlike the slots that
                // onlyOne moves on. Starts 1, 2, 2 therefore give two errors, as the second and
                // the third both differ from the first.
                constant = constant != nullptr ? constant : member;
            } else {
                variable = variable != nullptr ? variable : member;
            }
            // A member without a unit is neither compared nor remembered. Units "m", none and "km"
            // give one error, between the first and the third.
            if (!member->unit.empty()) {
                if (united != nullptr && united->unit != member->unit) {
                    error(problems, member->line,
                          "variables " + quoted(united->name) + " and " + quoted(member->name) +
                              " are aliases with different units (" + united->unit + ", " +
                              member->unit + ")");
                }
                united = united != nullptr ? united : member;
            }
        }
        // Mixing constants and other variables is reported once per set, with the first of each
        // kind, however many members there are. The error goes to the one further down in the
        // file, where the conflict becomes visible.
        if (constant != nullptr && variable != nullptr) {
            const Variable* later = constant->line > variable->line ? constant : variable;
            error(problems, later->line,
                  "the constant " + quoted(constant->name) + " is an alias of " +
                      quoted(variable->name) + ", which is not a constant");
        }
    }
}

// ModelStructure/Outputs lists each output, once.
void outputsListed(const ModelDescription& description, Problems& problems) {
    const Fmi2ModelStructure& structure = description.fmi2->structure;
    if (!structure.present) {
        warning(problems, 0, "there is no ModelStructure");
        // Without this return, every output would also be reported as missing from a
        // ModelStructure that isn't there.
        return;
    }
    // Holds the indices as written, bad ones included. Those do no harm, as the loop over the
    // variables asks only for 1 up to the number of variables.
    std::set<std::size_t> listed;
    for (const Unknown& unknown : structure.outputs) {
        // The insertion comes first so that each index is recorded; the lookup then keeps a
        // repeated bad index out of the message, which needs a name. An index listed three times
        // is reported twice.
        if (!listed.insert(unknown.index).second && at(description, unknown.index) != nullptr) {
            warning(problems, unknown.line,
                    "ModelStructure/Outputs lists " + quoted(at(description, unknown.index)->name) +
                        " twice");
        }
    }
    for (std::size_t i = 0; i < description.variables.size(); ++i) {
        const Variable& variable = description.variables[i];
        // The loop counts from 0 but the entries from 1, hence i + 1.
        if (variable.causality == Causality::output && listed.count(i + 1) == 0) {
            warning(problems, variable.line,
                    "the output " + quoted(variable.name) +
                        " is missing from ModelStructure/Outputs");
        }
    }
}

// ModelStructure/InitialUnknowns lists the initial unknowns, each once, and
// nothing else.
void initialUnknownsListed(const ModelDescription& description, Problems& problems) {
    const Fmi2ModelStructure& structure = description.fmi2->structure;
    if (!structure.present) {
        // Nothing is reported here, because outputsListed already warns that ModelStructure is
        // absent.
        return;
    }
    std::set<std::size_t> states; // 1-based indices, as the entries name them
    // Continuous states have no list of their own; they are found through their derivatives. If
    // Derivatives lists variable 3 and that has derivative="2", both 3 and 2 go into the set.
    // Entries that don't resolve to a Real are passed over.
    for (const Unknown& unknown : structure.derivatives) {
        const Variable* derivative = at(description, unknown.index);
        const Variable* state = derivative != nullptr && derivative->derivative
                                    ? at(description, *derivative->derivative)
                                    : nullptr;
        if (state != nullptr && state->type == VariableType::Float64) {
            states.insert(unknown.index);
            states.insert(*derivative->derivative);
        }
    }
    // Takes an index without checking it, so callers must pass one from 1 to the number of
    // variables. The first loop makes sure through at, the second by its bounds.
    const auto expected = [&](std::size_t index) {
        return checks::initialUnknown(description.variables[index - 1], states.count(index) != 0);
    };
    const std::string where = "ModelStructure/InitialUnknowns";
    std::set<std::size_t> listed;
    for (const Unknown& unknown : structure.initialUnknowns) {
        const Variable* variable = at(description, unknown.index);
        if (variable == nullptr) {
            continue; // structureIndices refuses it
        }
        // A repeated entry gets only the warning about the repetition; whether it belongs in the
        // list was judged at its first appearance.
        if (!listed.insert(unknown.index).second) {
            warning(problems, unknown.line, where + " lists " + quoted(variable->name) + " twice");
        } else if (!expected(unknown.index)) {
            warning(problems, unknown.line,
                    where + " lists " + quoted(variable->name) + " (causality " +
                        toString(variable->causality) + ", initial " + toString(variable->initial) +
                        "), which is no initial unknown");
        }
    }
    for (std::size_t index = 1; index <= description.variables.size(); ++index) {
        // An entry that was wrongly listed is in the set too, but isn't expected and so plays no
        // part here.
        if (expected(index) && listed.count(index) == 0) {
            const Variable& variable = description.variables[index - 1];
            warning(problems, variable.line,
                    "the initial unknown " + quoted(variable.name) + " is missing from " + where);
        }
    }
}

// The variables and ModelStructure use only what FMI 2.0 defines.
void definedNames(const ModelDescription& description, Problems& problems) {
    // The texts are complete when they get here; this step only turns them into warnings at their
    // lines.
    for (const UndefinedName& undefined : description.fmi2->undefinedNames) {
        warning(problems, undefined.line, undefined.text);
    }
}

} // namespace cosim::fmi2
