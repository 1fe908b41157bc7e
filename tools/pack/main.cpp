// orvi-pack: makes the signing keys and the packages. See docs/packages.md.
#include <CLI/CLI.hpp>
#include <fmt/core.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <string>

#include "launch/update/asset_initialize.h"
#include "pack/publish.h"
#include "platform/core/file.h"
#include "platform/core/json.h"

using namespace Platform;

namespace {

struct Arguments {
    std::string keyFile, package, version, source, target;
};

PrivateKey ReadKey(const std::string& file) {
    try {
        return PrivateKey(ReadFileText(file));
    } catch (const PackageError& error) {
        throw PackageError(fmt::format("{}: {}", file, error.what()));
    }
}

// The key goes into a JSON text, where a newline must be written as "\n".
void Keygen(const std::filesystem::path& folder) {
    Pack::GenerateKeys(folder);
    const std::filesystem::path publicFile = folder / "public.pem";
    fmt::print("{}: sign with it, and keep it off the server\n", (folder / "private.pem").string());
    fmt::print("{}: put this line in the application's settings.json, in place of its \"packageKey\" line:\n",
               publicFile.string());
    fmt::print("    \"packageKey\": {},\n", DumpJson(ReadFileText(publicFile)));
}

// A package of another name would be published, and never asked for.
void CheckPackageName(const std::string& package) {
    const std::vector<std::string> names = Patch::AssetInitialize::PackageNames();
    if (std::ranges::find(names, package) != names.end()) return;
    throw PackageError(fmt::format("no launcher asks for a package {}: the packages are {}", package,
                                   fmt::join(names, ", ")));
}

void Build(const Arguments& arguments) {
    CheckPackageName(arguments.package);
    const Manifest manifest = Pack::Publish(ReadKey(arguments.keyFile), arguments.package, arguments.version,
                                            arguments.source, arguments.target);
    std::uint64_t bytes = 0;
    for (const AssetInfo& asset : manifest.Assets()) bytes += asset.size;
    fmt::print("{} {}: {} assets, {} bytes\n", manifest.Package(), manifest.Version(),
               manifest.Assets().size(), bytes);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Makes the signing keys and the asset packages for Orvi Launcher.", "orvi-pack");
    app.require_subcommand(1);
    Arguments arguments;

    CLI::App* const keygen = app.add_subcommand(
        "keygen", "Write private.pem and public.pem, and print the line for settings.json");
    keygen->add_option("--out", arguments.target, "The folder for the keys")->required()->type_name("DIR");
    keygen->callback([&] { Keygen(arguments.target); });

    CLI::App* const build =
        app.add_subcommand("build", "Add a version of a package to a folder, and make it current");
    build->add_option("--key", arguments.keyFile, "The private key")->required()->type_name("FILE");
    build->add_option("--package", arguments.package, "The package's name")->required()->type_name("NAME");
    build->add_option("--version", arguments.version, "The new version")->required()->type_name("V");
    build->add_option("--src", arguments.source, "The assets, and tags.json")->required()->type_name("DIR");
    build->add_option("--out", arguments.target, "The folder to serve or to ship")
        ->required()
        ->type_name("DIR");
    build->callback([&] { Build(arguments); });

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    } catch (const std::exception& error) {
        fmt::print(stderr, "orvi-pack: {}\n", error.what());
        return 1;
    }
    return 0;
}
