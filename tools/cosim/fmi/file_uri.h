// The resource location handed to fmi2Instantiate.
#ifndef COSIM_FMI_FILE_URI_H
#define COSIM_FMI_FILE_URI_H

#include <string>
#include <string_view>

namespace cosim {

// A file:/// URI of an absolute local directory path, ending in '/'. Every
// byte other than a letter, a digit, '-', '.', '_', '~' and the path's '/'
// is percent-encoded.
std::string fileUri(std::string_view absoluteDirectory);

} // namespace cosim

#endif // COSIM_FMI_FILE_URI_H
