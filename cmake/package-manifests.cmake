# Included by package-finish.cmake once the zip's bytes are final: the manifests by which
# Windows' package managers install the release, beside the zip. Scoop's meniu.json, as
# its buckets keep a manifest (UTF-8, CR LF, 4-space indents); winget's multi-file
# manifest for the community repository, in its layout
# manifests/<letter>/<Publisher>/<Name>/<version>/. Their values come from project() (the
# version, the English description), the version resource (the Romanian one), the zip,
# the build record's date and the repository: MENIU_REPOSITORY in the environment, as the
# release sets it, else the stand-in OWNER/REPO.
set(repository "$ENV{MENIU_REPOSITORY}")
if(NOT repository MATCHES "^[A-Za-z0-9-]+/[A-Za-z0-9._-]+$")
  set(repository "OWNER/REPO")
endif()
string(REGEX REPLACE "/.*" "" publisher "${repository}")
set(version "${CPACK_PACKAGE_VERSION}")
set(homepage "https://github.com/${repository}")
set(releases "${homepage}/releases/download")
set(url "${releases}/v${version}/${name}.zip")
string(TOUPPER "${zip_sha256}" zip_sha256_upper)
string(TIMESTAMP release_date "%Y-%m-%d" UTC) # SOURCE_DATE_EPOCH's, which cpack has set
set(identifier "${publisher}.meniu")
set(schemas "https://aka.ms/winget-manifest")
set(manifest_version 1.12.0)

file(CONFIGURE OUTPUT "${record}/meniu.json" NEWLINE_STYLE CRLF @ONLY CONTENT [[{
    "version": "@version@",
    "description": "@CPACK_MENIU_DESCRIPTION@",
    "homepage": "@homepage@",
    "license": "@CPACK_MENIU_LICENSE@",
    "url": "@url@",
    "hash": "@zip_sha256@",
    "extract_dir": "@name@",
    "bin": "meniu.exe",
    "checkver": "github",
    "autoupdate": {
        "url": "@releases@/v$version/meniu-$version-win32.zip",
        "extract_dir": "meniu-$version-win32",
        "hash": {
            "url": "$url.sha256"
        }
    }
}
]])

# One release's manifests in the folder, as one release's zip.
string(TOLOWER "${publisher}" letter)
string(SUBSTRING "${letter}" 0 1 letter)
set(winget "${record}/manifests/${letter}/${publisher}/meniu/${version}")
file(REMOVE_RECURSE "${record}/manifests")
# winget_manifest(FILE TYPE SCHEMA CONTENT): a manifest of winget's, its first line naming
# the schema that it follows, then the identifier and version that every file shares.
function(winget_manifest file type schema content)
  file(CONFIGURE OUTPUT "${winget}/${identifier}${file}.yaml" NEWLINE_STYLE CRLF @ONLY CONTENT
       "# yaml-language-server: $schema=${schemas}.${schema}.${manifest_version}.schema.json
PackageIdentifier: ${identifier}
PackageVersion: ${version}
${content}ManifestType: ${type}
ManifestVersion: ${manifest_version}
")
endfunction()
winget_manifest("" version version "DefaultLocale: en-US\n")
winget_manifest(.installer installer installer "InstallerType: zip
NestedInstallerType: portable
NestedInstallerFiles:
- RelativeFilePath: ${name}\\meniu.exe
  PortableCommandAlias: meniu
ReleaseDate: ${release_date}
Installers:
- Architecture: x86
  InstallerUrl: ${url}
  InstallerSha256: ${zip_sha256_upper}
")
set(locale "Publisher: ${publisher}
PackageName: meniu
PackageUrl: ${homepage}
License: ${CPACK_MENIU_LICENSE}
")
winget_manifest(.locale.en-US defaultLocale defaultlocale "PackageLocale: en-US
${locale}ShortDescription: ${CPACK_MENIU_DESCRIPTION}
")
winget_manifest(.locale.ro-RO locale locale "PackageLocale: ro-RO
${locale}ShortDescription: ${CPACK_MENIU_DESCRIPTION_RO}
")
message(STATUS "- manifests: ${record}/meniu.json and ${winget} generated.")
