#pragma once

// The kernel's reader makes what it can of a damaged file and goes on without a word: a cavity may vanish, or a length
// unit fall back to the default. These checks throw ModelError instead. Faults in colours, dates and the like, which
// sound files often have, pass.

#include <STEPControl_Reader.hxx>

namespace tessara::host {

/// After parsing: nothing that gives a solid its shape, size or place is malformed or refers to a missing entity.
void requireIntactEntities(const STEPControl_Reader& reader);

/// After translation: each solid in the file came through with all its shells and faces. When the user has `picked`
/// one, the others do not matter.
void requireWholeSolids(const STEPControl_Reader& reader, const TopoDS_Shape& picked);

} // namespace tessara::host
