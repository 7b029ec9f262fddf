// What an importer does with a .fmu before it loads the binary: unpack the
// archive and read the model description. Also finds text in the
// documentation.
#ifndef HALLBLOCK_FMU_TESTS_PACKAGE_READER_H
#define HALLBLOCK_FMU_TESTS_PACKAGE_READER_H

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace package {

// An XML element with its attributes and child elements; text, comments and
// namespaces are dropped.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<Element> children;

    bool has(const std::string& attribute) const;
    // The attribute's value; throws if it is missing.
    const std::string& operator[](const std::string& attribute) const;
    // The one child of that name; throws if there is none or more than one.
    const Element& child(const std::string& childName) const;
    std::vector<const Element*> all(const std::string& childName) const;
};

// The root element of an XML file, read with libxml2; throws if the file is
// missing or not well-formed.
Element readXml(const std::string& path);

// Unpacks a zip archive into `folder`, made afresh (whatever it held is
// removed first), and returns the entry names in the order of the archive. Throws on an unreadable
// archive or an entry that would land outside the folder.
std::vector<std::string> unpack(const std::string& archive, const std::string& folder);

// The platform folders of an archive as the build lists them, separated by
// spaces, each with the entry of its binary from `binaryOf`, the table of
// every platform the build can make. Throws for a folder the table lacks.
std::vector<std::pair<std::string, std::string>>
platformBinaries(const std::string& platforms, const std::map<std::string, std::string>& binaryOf);

// The whole text of a file; empty if it cannot be read.
std::string fileText(const std::string& path);

// The text of the element with the given id in an HTML file; empty if there
// is none.
std::string htmlTextById(const std::string& path, const std::string& id);
// The text of every cell of one column (counted from 1) of the body of the
// HTML file's table with the given id, from top to bottom.
std::vector<std::string> htmlTableColumn(const std::string& path, const std::string& tableId,
                                         int column);
// The values of one attribute of every element of that name in the HTML
// file, in document order.
std::vector<std::string> htmlAttributes(const std::string& path, const std::string& element,
                                        const std::string& attribute);

} // namespace package

#endif // HALLBLOCK_FMU_TESTS_PACKAGE_READER_H
