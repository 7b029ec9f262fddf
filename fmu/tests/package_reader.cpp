/*
 * Unpacks zip archives with libzip and reads the XML and HTML files found in them with libxml2.
 * XML is copied into Element values, so no libxml2 memory is held afterwards; each HTML query
 * parses its file afresh and runs one XPath expression on it. An archive, XML or HTML file that
 * cannot be read throws, while a query that matches nothing gives an empty result.
 */
#include "package_reader.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace package {

namespace {

// libxml2 gives null for an attribute with an empty value, and a std::string must not be built
// from null.
std::string text(const xmlChar* value) {
    return value != nullptr ? reinterpret_cast<const char*>(value) : "";
}

Element convert(const xmlNode* node) {
    Element element;
    element.name = text(node->name);
    for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
        // Returns a newly allocated string with entities replaced, so it has to be freed after the
        // copy.
        xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
        element.attributes[text(a->name)] = text(value);
        xmlFree(value);
    }
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        // The white space between elements arrives as text nodes, which are passed over here
        // together with comments.
        if (c->type == XML_ELEMENT_NODE) {
            element.children.push_back(convert(c));
        }
    }
    return element;
}

struct DocumentDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

Document readHtml(const std::string& path) {
    // The parser repairs faulty markup and carries on, and its messages are turned off, so only a
    // missing document counts as a failure.
    Document doc(htmlReadFile(path.c_str(), "UTF-8",
                              HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
    if (!doc) {
        throw std::runtime_error("cannot read " + path);
    }
    return doc;
}

std::vector<std::string> xpathTexts(xmlDoc* doc, const std::string& expression) {
    std::vector<std::string> texts;
    xmlXPathContext* context = xmlXPathNewContext(doc);
    xmlXPathObject* result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), context);
    // An invalid expression gives a null result, and one without matches may give a null node set;
    // both end as an empty list.
    if (result != nullptr && result->nodesetval != nullptr) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            // For an element this is the text of all its descendants, for an attribute its value,
            // so the same function serves tables and htmlAttributes.
            xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
            texts.push_back(text(content));
            xmlFree(content);
        }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return texts;
}

// An entry name as the archive must carry it: relative, with forward
// slashes, and without a step up.
bool safeName(const std::string& name) {
    // Refusing the empty name also lets unpack call name.back() without a check of its own.
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) {
        return false;
    }
    for (const auto& part : std::filesystem::path(name)) {
        // Compares whole path parts, so a/../b is refused while a..b/c passes.
        if (part == "..") {
            return false;
        }
    }
    return true;
}

} // namespace

bool Element::has(const std::string& attribute) const {
    return attributes.count(attribute) != 0;
}

const std::string& Element::operator[](const std::string& attribute) const {
    const auto found = attributes.find(attribute);
    if (found == attributes.end()) {
        throw std::runtime_error(name + " has no attribute " + attribute);
    }
    return found->second;
}

const Element& Element::child(const std::string& childName) const {
    const std::vector<const Element*> found = all(childName);
    if (found.size() != 1) {
        throw std::runtime_error(name + " has " + std::to_string(found.size()) + " elements " +
                                 childName);
    }
    // The vector is local, but its pointers lead to this element's children, so the reference
    // stays valid after the return.
    return *found.front();
}

// Looks at direct children only. The pointers hold as long as this element lives and its children
// are not changed.
std::vector<const Element*> Element::all(const std::string& childName) const {
    std::vector<const Element*> found;
    for (const Element& c : children) {
        if (c.name == childName) {
            found.push_back(&c);
        }
    }
    return found;
}

Element readXml(const std::string& path) {
    Document doc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET));
    if (!doc) {
        throw std::runtime_error("cannot read " + path + " as XML");
    }
    // convert copies everything it needs before doc frees the tree at the end of this function.
    return convert(xmlDocGetRootElement(doc.get()));
}

std::vector<std::string> unpack(const std::string& archive, const std::string& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    int error = 0;
    // Read by the central directory, as importers read: CMake's zip writer
    // leaves the uncompressed size in the local headers beside a data
    // descriptor, which libzip's stricter consistency check refuses.
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) {
        throw std::runtime_error("cannot open " + archive + " as a zip archive");
    }
    std::vector<std::string> names;
    // Errors met in the loop are noted here and thrown after zip_discard, so that these paths also
    // release the archive.
    std::string failure;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count && failure.empty(); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
            failure = "cannot read entry " + std::to_string(i);
            break;
        }
        const std::string name = stat.name;
        names.push_back(name);
        // Has to come before the name is joined to the folder: joining an absolute path would
        // replace the folder altogether.
        if (!safeName(name)) {
            failure = "entry name " + name + " is not a relative path with forward slashes";
            break;
        }
        const std::filesystem::path target = std::filesystem::path(folder) / name;
        if (name.back() == '/') {
            std::filesystem::create_directories(target);
            continue;
        }
        // An archive need not have entries for its folders, so the parents are made for each file.
        std::filesystem::create_directories(target.parent_path());
        std::string bytes(static_cast<std::size_t>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        const zip_int64_t read = file != nullptr ? zip_fread(file, bytes.data(), bytes.size()) : -1;
        if (file != nullptr) {
            zip_fclose(file);
        }
        // Catches a failed open, a read error and a short read alike. An empty file passes, as 0
        // bytes read equals its size of 0.
        if (read != static_cast<zip_int64_t>(bytes.size())) {
            failure = "cannot read " + name;
            break;
        }
        std::ofstream out(target, std::ios::binary);
        out << bytes;
        if (!out) {
            failure = "cannot write " + target.string();
        }
    }
    // Closes the archive without writing to it, which suits one that was only read.
    zip_discard(zip);
    if (!failure.empty()) {
        throw std::runtime_error(archive + ": " + failure);
    }
    return names;
}

std::string htmlTextById(const std::string& path, const std::string& id) {
    const Document doc = readHtml(path);
    const std::vector<std::string> texts = xpathTexts(doc.get(), "//*[@id='" + id + "']");
    // Two elements with the same id also give an empty string, so an ambiguous match is not taken
    // for an answer.
    return texts.size() == 1 ? texts.front() : "";
}

std::vector<std::string> htmlTableColumn(const std::string& path, const std::string& tableId,
                                         int column) {
    const Document doc = readHtml(path);
    return xpathTexts(doc.get(),
                      "//table[@id='" + tableId + "']/tbody/tr/td[" + std::to_string(column) + "]");
}

std::vector<std::pair<std::string, std::string>>
platformBinaries(const std::string& platforms, const std::map<std::string, std::string>& binaryOf) {
    std::vector<std::pair<std::string, std::string>> binaries;
    std::istringstream in(platforms);
    for (std::string platform; in >> platform;) {
        const auto binary = binaryOf.find(platform);
        if (binary == binaryOf.end()) {
            throw std::runtime_error("unknown platform folder " + platform);
        }
        // Keeps the order of the list, so a caller can rely on which platform comes first.
        binaries.emplace_back(platform, binary->second);
    }
    return binaries;
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // If the file did not open, the first iterator already equals the end, which gives the empty
    // string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> htmlAttributes(const std::string& path, const std::string& element,
                                        const std::string& attribute) {
    const Document doc = readHtml(path);
    return xpathTexts(doc.get(), "//" + element + "/@" + attribute);
}

} // namespace package
