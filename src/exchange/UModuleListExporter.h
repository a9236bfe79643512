#pragma once

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

class TElement;

// The static web catalogue of all installed track catalogues: per language
// ("de", "en", "fr") an overview page and one page per catalogue with a
// table of its pieces and their drawings; beside them the geometry file of
// every catalogue for the viewer script, the drawings as SVG files, the
// style sheet and the viewer script, and (German pass only) the lists of
// catalogue names, piece remarks and long piece names. Every page links only
// to files it writes.
//
// Layout under the target folder F:
//   F/de/index.html, F/de/<stem>.html, F/en/..., F/fr/...
//   F/json/1.0/<stem>.json          geometry files
//   F/pictures/<stem>/<piece>.svg   drawings of the pieces
//   F/css/style.css, F/scripts/rail_geometry_viewer.js
//   F/de/modules.txt, remarks.txt, longnames.txt

struct TModuleListEntry {
    std::string name;
    std::string manufacturer;
    std::string gauge;
    std::string filename;
};

class TModuleListExporter {
  public:
    // texts: lines "lang:key=value" (the contents of "translations.txt");
    // links: lines "name=value" ("moduleinfo.txt"), both may be empty.
    TModuleListExporter(const std::vector<std::string>& texts, const std::vector<std::string>& links);

    // Reads "translations.txt" and "moduleinfo.txt" of the program folder.
    static TModuleListExporter FromProgramFolder(const std::string& programFolder);

    // Writes the web catalogue of the catalogues into folder (created when
    // missing); the catalogue trees are looked up by name through
    // findModule. False with the file and the reason in error at the first
    // file that cannot be written.
    using TModuleFinder = TElement* (*)(const std::string& name);
    bool Export(const std::string& folder, std::vector<TModuleListEntry> catalogues, TModuleFinder findModule,
                std::string& error);

    // The text of key in language, or the German default.
    std::string Text(const std::string& language, const std::string& key, const std::string& def) const;
    // The manufacturer's web and encyclopedia pages in language, or empty.
    std::string ManufacturerLink(const std::string& manufacturer, const std::string& kind,
                                 const std::string& language) const;

    // The time shown in the footers (now when not set).
    std::time_t now = 0;

  private:
    std::string PageHead(const std::string& language, const std::string& title,
                         const std::string& stem) const;
    std::string PageFoot(const std::string& language) const;
    std::string IndexPage(const std::string& language, const std::vector<TModuleListEntry>& catalogues) const;
    std::string CataloguePage(const std::string& language, const TModuleListEntry& entry,
                              const TElement* module,
                              const std::map<std::string, std::string>& pictures) const;
    bool Write(const std::string& file, const std::string& bytes, std::string& error) const;

    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> links;
    std::set<std::string> moduleNames;
    std::set<std::string> remarks;
    std::set<std::string> longNames;
};

// The folder the export writes into for the dialog's file name field: the
// folder of that file. A name of the older form "c:\folder\file.htm" (the
// field's default) lands in the same folders under dataRoot.
std::string ModuleListFolder(const std::string& fileNameField, const std::string& dataRoot);

// HTML text: "&", "<", ">" and '"' as entities.
std::string HtmlEscape(const std::string& text);
