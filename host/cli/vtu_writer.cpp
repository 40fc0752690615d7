/*
 * Turns a mesh and its nodal arrays into one XML document whose numbers are base64 text of their
 * raw bytes. writeVtu first builds a Numbering, which maps mesh nodes to the points written and
 * back. The points, the cells and the arrays all go through that one mapping, so that coordinates,
 * connectivity and values agree on which point is which. Text goes to the stream as it is made, so
 * an exception part-way leaves an incomplete document there.
 */
#include "host/cli/vtu_writer.h"

#include <bit>
#include <stdexcept>
#include <string_view>

namespace tessara::host {
namespace {

// writeArray copies numbers straight from memory, so the machine's byte order has to be the one
// that writeVtu declares.
static_assert(std::endian::native == std::endian::little, "the file's header names the byte order");

constexpr std::uint8_t kQuadraticTetrahedron = 24;

std::string escaped(std::string_view text) {
    std::string result;
    for (const char c : text)
        if (std::string_view("<>&\"\t\n\r").find(c) != std::string_view::npos)
            result += "&#" + std::to_string(int(c)) + ';';
        else
            result += c;
    return result;
}

std::string base64(std::string_view bytes) {
    static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Three bytes make four digits and the text starts out as all padding, so a short last group
    // needs no case of its own: one byte sets two digits and leaves two '=' behind.
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    for (std::size_t first = 0; first < bytes.size(); first += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - first);
        std::uint32_t group = 0;
        // Goes through unsigned char because a negative char would set the bits of its neighbours
        // too.
        for (std::size_t i = 0; i < count; ++i)
            group |= std::uint32_t(static_cast<unsigned char>(bytes[first + i])) << (16 - 8 * i);
        for (std::size_t i = 0; i <= count; ++i)
            text[first / 3 * 4 + i] = kDigits[group >> (18 - 6 * i) & 0x3F];
    }
    return text;
}

/// An array's text encodes its length in bytes, then its values.
template <class Number>
void writeArray(std::ostream& out, const char* type, std::string_view name, int components,
                const std::vector<Number>& values) {
    // Has 64 bits to match the header_type that writeVtu declares, and is encoded in one run with
    // the values, with no padding between them.
    const std::uint64_t length = values.size() * sizeof(Number);
    std::string bytes(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(values.data()), length);
    out << "<DataArray type=\"" << type << "\" Name=\"" << escaped(name) << '"';
    if (components > 1)
        out << " NumberOfComponents=\"" << components << '"';
    out << " format=\"binary\">\n" << base64(bytes) << "\n</DataArray>\n";
}

/// The nodes that elements use keep their order.
struct Numbering {
    std::vector<std::int32_t> nodeOfPoint;
    std::vector<std::int32_t> pointOfNode;

    // With node 2 of five unused, nodeOfPoint is {0, 1, 3, 4} and pointOfNode is {0, 1, 0, 2, 3};
    // the 0 of an unused node means nothing. at() throws on a node number outside the mesh, before
    // writeCells indexes by it unchecked.
    explicit Numbering(const ITSMesh& mesh) : pointOfNode(std::size_t(mesh.getNodeCount())) {
        std::vector<bool> isUsed(pointOfNode.size());
        for (std::int32_t element = 0; element < mesh.getElementCount(); ++element)
            for (const std::int32_t node : mesh.getElementNodes(element))
                isUsed.at(std::size_t(node)) = true;
        for (std::size_t node = 0; node < isUsed.size(); ++node)
            if (isUsed[node]) {
                pointOfNode[node] = std::int32_t(nodeOfPoint.size());
                nodeOfPoint.push_back(std::int32_t(node));
            }
    }
};

void writePoints(std::ostream& out, const ITSMesh& mesh, const Numbering& numbering, double lengthFactor) {
    std::vector<double> coordinates;
    for (const std::int32_t node : numbering.nodeOfPoint)
        for (const double coordinate : mesh.getNodeCoordinates(node))
            coordinates.push_back(coordinate * lengthFactor);
    out << "<Points>\n";
    writeArray(out, "Float64", "Points", 3, coordinates);
    out << "</Points>\n";
}

/// The engine orders an element's ten nodes as VTK does.
void writeCells(std::ostream& out, const ITSMesh& mesh, const Numbering& numbering) {
    std::vector<std::int32_t> connectivity, offsets;
    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element) {
        if (mesh.getElementNodes(element).size() != kTet10NodeCount)
            throw std::logic_error("an element of the mesh does not have ten nodes");
        for (const std::int32_t node : mesh.getElementNodes(element))
            connectivity.push_back(numbering.pointOfNode[std::size_t(node)]);
        // An offset is where its cell ends, not where it starts: 10, 20, 30.
        offsets.push_back(std::int32_t(connectivity.size()));
    }
    out << "<Cells>\n";
    writeArray(out, "Int32", "connectivity", 1, connectivity);
    writeArray(out, "Int32", "offsets", 1, offsets);
    writeArray(out, "UInt8", "types", 1, std::vector(offsets.size(), kQuadraticTetrahedron));
    out << "</Cells>\n";
}

void writePointArray(std::ostream& out, const PointArray& array, const Numbering& numbering) {
    // Values are counted against every node of the mesh, used or not, since they are picked by
    // node number below.
    if (array.values.size() != numbering.pointOfNode.size() * std::size_t(array.components))
        throw std::logic_error("the values of " + array.name + " do not match the mesh");
    std::vector<double> kept;
    for (const std::int32_t node : numbering.nodeOfPoint) {
        const auto first = array.values.begin() + std::ptrdiff_t(node) * array.components;
        kept.insert(kept.end(), first, first + array.components);
    }
    writeArray(out, "Float64", array.name, array.components, kept);
}

} // namespace

void writeVtu(std::ostream& out, const ITSMesh& mesh, std::span<const PointArray> arrays, double lengthFactor) {
    const Numbering numbering(mesh);
    out << "<?xml version=\"1.0\"?>\n"
           "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" header_type=\"UInt64\">\n"
           "<UnstructuredGrid>\n"
        << "<Piece NumberOfPoints=\"" << numbering.nodeOfPoint.size() << "\" NumberOfCells=\"" << mesh.getElementCount()
        << "\">\n";
    writePoints(out, mesh, numbering, lengthFactor);
    writeCells(out, mesh, numbering);
    if (!arrays.empty()) {
        out << "<PointData>\n";
        for (const PointArray& array : arrays)
            writePointArray(out, array, numbering);
        out << "</PointData>\n";
    }
    out << "</Piece>\n</UnstructuredGrid>\n</VTKFile>\n";
}

} // namespace tessara::host
