// Small helpers for reading a model description's XML tree, shared by the
// readers of the FMI versions.
#ifndef COSIM_DESCRIPTION_XML_H
#define COSIM_DESCRIPTION_XML_H

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "description/model_description.h"
#include "fmi2/fmi2_types.h"

namespace cosim::xml {

// A parsed document, freed when it goes.
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

// Parses an XML document without the network and without expanding
// entities; a refusal names `file` and the line of libxml2's first error.
Result<Document> parseDocument(std::string_view text, const std::string& file);

// The prefix of every message about the model description.
inline const char* const where = "modelDescription.xml: ";

bool named(const xmlNode* node, const char* name);
// The first child element of that name, or null.
const xmlNode* child(const xmlNode* parent, const char* name);
std::optional<std::string> attribute(const xmlNode* node, const char* name);
// The node's line in the file, as a number and as text.
int lineOf(const xmlNode* node);
std::string line(const xmlNode* node);

// Letters, digits and '_', not starting with a digit: such a name cannot lead
// out of the folder of the binary it names.
bool validModelIdentifier(std::string_view identifier);
// xs:boolean, with XML white space around it.
std::optional<bool> parseBoolean(std::string_view text);
std::optional<fmi2ValueReference> parseValueReference(std::string_view text);
// A whole number from 0 to INT_MAX, the largest count CVODE takes.
std::optional<std::size_t> parseCount(std::string_view text);
// The boolean attribute `name` into `value`, which stays as it is when the
// node has none; refuses one that is no xs:boolean.
std::optional<Error> readFlag(const xmlNode* node, const char* name, bool& value);
// A float's (or a float type's) relativeQuantity into `value` when the node
// gives it as a boolean; anything else leaves `value` as it was (its declared
// type's, or false), since only the unit conversions of a system use it.
void readRelativeQuantity(const xmlNode* node, bool& value);

// The words of a list attribute (XML white space between them), or nullopt
// when the node has no such attribute.
std::optional<std::vector<std::string>> listAttribute(const xmlNode* node, const char* name);

// A BaseUnit element's exponents, factor and offset; the message of a
// refusal starts with `subject`.
Result<BaseUnit> readBaseUnit(const xmlNode* node, const std::string& subject);

// The DefaultExperiment element's attributes, which both versions share.
Result<DefaultExperiment> readDefaultExperiment(const xmlNode* node);

// A variable element's causality, variability and initial, each absent one
// as the version's default; the variable's type must be known. The message
// of a refusal starts with `subject`.
std::optional<Error> readCausalityVariabilityInitial(const xmlNode* node,
                                                     const std::string& subject, FmiVersion version,
                                                     Variable& variable);

// A variable element's valueReference into `variable`; the message of a
// refusal starts with `subject`.
std::optional<Error> readValueReference(const xmlNode* node, const std::string& subject,
                                        Variable& variable);

// Adds a variable read to the description, with the unit of its declared
// type when it has none of its own; refuses a second variable of a name in
// `names`, which holds those added so far.
std::optional<Error> addVariable(Variable variable, std::set<std::string>& names,
                                 ModelDescription& description);

// What both versions write alike under the root: the DefaultExperiment, with
// its line, and the names of the units UnitDefinitions declares.
std::optional<Error> readExperimentAndUnits(const xmlNode* root, ModelDescription& description);

} // namespace cosim::xml

#endif // COSIM_DESCRIPTION_XML_H
