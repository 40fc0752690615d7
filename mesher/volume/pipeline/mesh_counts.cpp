#include "mesher/volume/pipeline/mesh_counts.h"

#include "mesher/entities/gather.h"
#include "mesher/foundation/output.h"

#include <iomanip>

namespace tessara::mesher {

namespace {

constexpr int kLabelWidth = 35;
constexpr int kCountWidth = 6;

void printGenerated(int elements) {
    const int nodes = MBE0::getCount(), edges = MBE1::getCount(), faces = MBE2::getCount();
    if (TSConsole* console = mesherConsole()) {
        console->print("\n Number of nodes generated:    %6.0i \n", nodes);
        console->print(" Number of edges generated:    %6.0i \n", edges);
        console->print(" Number of faces generated:    %6.0i \n", faces);
        console->print(" Number of elements generated: %6.0i \n\n", elements);
    }
    std::ostream& out = mesherOutStream();
    const auto writeLine = [&out](const char* label, int count) {
        out << std::left << std::setw(kLabelWidth) << label << std::right << std::setw(kCountWidth) << count
            << std::endl;
    };
    out << '\n';
    writeLine(" Number of nodes generated: ", nodes);
    writeLine(" Number of edges generated: ", edges);
    writeLine(" Number of faces generated: ", faces);
    writeLine(" Number of elements generated: ", elements);
}

/// `agreement` is the console's format for counts that agree.
void printCheck(const char* kind, const char* agreement, int live, int gathered) {
    TSConsole* console = mesherConsole();
    std::ostream& out = mesherOutStream();
    if (live == gathered) {
        if (console)
            console->print(agreement, live);
        out << "\n " << kind << " check with: " << std::setw(kCountWidth) << live << std::endl;
    } else {
        if (console)
            console->print(" %s do not check \n Class says:%6.0i \n List  says:%6.0i\n", kind, live, gathered);
        out << "\n " << kind << " do not check \n Class says: " << live << "\n List says: " << gathered << std::endl;
    }
}

void clearLinksOf(const auto& entities) {
    for (MBE* entity : entities)
        entity->clearLinks();
}

} // namespace

void reportMeshCounts(const PointerQueue<MBE3>& tets, LinkSets& links) {
    const EntityClosure closure = gatherClosure(tets, kGatherNodes | kGatherEdges | kGatherFaces | kGatherTets);
    if (outputEnabled()) {
        printGenerated(tets.size());
        printCheck("Nodes", "\n Nodes check with:    %6.0i \n", MBE0::getCount(), closure.nodes.size());
        printCheck("Edges", " Edges check with :    %6.0i \n", MBE1::getCount(), closure.edges.size());
        printCheck("Faces", " Faces check with :    %6.0i \n\n", MBE2::getCount(), closure.faces.size());
    }
    clearLinksOf(closure.nodes);
    clearLinksOf(closure.edges);
    clearLinksOf(closure.faces);
    clearLinksOf(closure.tets);
    links = {};
}

} // namespace tessara::mesher
