#pragma once

namespace tessara {

/// "tsgroups": lists the groups of the current database on the console.
void tsgroupsCommand();

/// "tssetvar": hands over to the host's editor of system variables, if it has one.
void tssetvarCommand();

} // namespace tessara
