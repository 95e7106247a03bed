// Which folder of the client may include which. The shared folders sit below the areas: `core/`
// includes only itself, `ui/` core and itself, `platform/` core, ui and itself. An area (`account/`,
// `books/`, `documents/`, `home/`, …) includes core, ui, its own files, and of another area only
// what that area offers to the others: its calls (`calls.h`, `…_calls.h`) and the sections and
// entries it adds to a business's home (`sections.h`). `start/` puts the program together and may
// include anything.
#pragma once

#include <QString>
#include <QStringList>

namespace quorvel::includes {

// Why `file` (a path below app/, "home/home.cpp") may not include `included` ("books/vat_book.h"),
// or an empty text when it may.
QString problem(const QString& file, const QString& included);

// The quoted includes of a source that name a folder ("books/vat_book.h"), in order.
QStringList quotedIncludes(const QString& source);

}  // namespace quorvel::includes
