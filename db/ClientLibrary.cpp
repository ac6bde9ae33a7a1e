/*
 * Finds and loads the Firebird client library at run time, and words the message for the operator
 * when that fails. clientSearch lists the candidate places in order, the ClientLibrary constructor
 * tries them until one loads and looks up the entry point in it, and processClientLibrary does
 * both once for the process. After construction either the entry point or the problem text is set,
 * not both.
 */
#include "db/ClientLibrary.h"

#include "platform/Program.h"
#include "platform/Registry.h"

#include <QStringList>

namespace lz::db {

namespace {

#ifdef _WIN32
const std::filesystem::path LibraryName = L"fbclient.dll";
const std::u16string_view InstancesKey = u"SOFTWARE\\Firebird Project\\Firebird Server\\Instances";
#else
const std::filesystem::path LibraryName = "libfbclient.so.2";
#endif
const char* const MasterEntryName = "fb_get_master_interface";

QString text(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

QString placeText(const std::filesystem::path& place) {
    // A bare file name has no parent path: it stands for the system's own search, and the message
    // says so instead of showing it as a path.
    if (!place.has_parent_path())
        return QStringLiteral("la ruta de búsqueda del sistema (%1)").arg(text(place));
    return text(place);
}

} // namespace

ClientSearch clientSearch([[maybe_unused]] const std::filesystem::path& programFolder,
                          [[maybe_unused]] const Registry& registry) {
    ClientSearch search;
#ifdef _WIN32
    search.places.push_back(programFolder / LibraryName);
    // The installer of Firebird 3 and later records its folder here.
    if (const auto key = registry.open(RegistryRoot::LocalMachine, InstancesKey)) {
        // An empty value joined to the library name would give the bare name, the system's search
        // listed once more, and would count as an installation found.
        if (const auto folder = key->readText(u"DefaultInstance"); folder && !folder->empty()) {
            search.places.push_back(std::filesystem::path(*folder) / LibraryName);
            search.installationListed = true;
        }
    }
#endif
    search.places.push_back(LibraryName);
    return search;
}

ClientLibrary::ClientLibrary(const ClientSearch& search) {
    QStringList looked;
    for (const auto& place : search.places) {
        SharedLibrary library = SharedLibrary::load(place);
        if (!library) {
            looked << QStringLiteral("  • %1: %2")
                          .arg(placeText(place), QString::fromUtf8(library.error()));
            continue;
        }
        m_entry = reinterpret_cast<MasterEntry>(library.function(MasterEntryName));
        if (!m_entry) {
            // A Firebird 2.5 client or older: the first one found is what the
            // system would give, so replacing it is the operator's remedy.
            m_problem =
                QStringLiteral("El cliente de Firebird que se encontró es anterior a Firebird 3:\n"
                               "%1\nno tiene la función %2, que el programa necesita.\n\n"
                               "Instale el cliente de Firebird 3 o posterior (el que instala "
                               "Microsip) en lugar de ese.")
                    .arg(text(library.file()), QString::fromLatin1(MasterEntryName));
            // An old client ends the search: later places are not tried, and m_library is left
            // unset although a file did load.
            return;
        }
        // The entry point lies inside the loaded library, so the library is kept in the same
        // object.
        m_library = std::move(library);
        return;
    }
    // Reached only when no place gave a library that loads; looked then has one line per place
    // with the loader's own error.
    m_problem =
        QStringLiteral("Falta el cliente de Firebird: no se encontró la biblioteca %1 "
                       "(Firebird 3 o posterior), que el programa necesita para consultar los "
                       "precios.\n\nSe buscó en:\n%2")
            .arg(text(LibraryName), looked.join(u'\n'));
#ifdef _WIN32
    if (!search.installationListed)
        m_problem += QStringLiteral("\n  • el registro de Windows no indica ninguna instalación "
                                    "de Firebird (HKEY_LOCAL_MACHINE\\%1)")
                         .arg(QString::fromStdU16String(std::u16string(InstancesKey)));
    m_problem += QStringLiteral("\n\nVuelva a ejecutar el instalador de Lumbrazetal y deje marcada "
                                "la opción «Cliente de Firebird», que instala el cliente de 64 "
                                "bits junto al programa.");
#else
    m_problem += QStringLiteral("\n\nInstale el paquete libfbclient2 (cliente de Firebird 3 "
                                "o posterior): sudo apt-get install libfbclient2");
#endif
}

const ClientLibrary& processClientLibrary() {
    // The search runs once and a failure is kept too, so a client installed while the program runs
    // is found only after a restart.
    static ClientLibrary library = [] {
        ClientLibrary found(clientSearch(programPath().parent_path(), nativeRegistry()));
        found.keepLoaded();
        return found;
    }();
    return library;
}

} // namespace lz::db
