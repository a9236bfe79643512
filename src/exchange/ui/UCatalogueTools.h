#pragma once

#include <string>
#include <vector>

class QWidget;

// The maintenance commands of the catalogue selection's "Modulliste" page.

// Writes the web catalogue of every installed catalogue into the folder of
// the file name field and tells the user where it went or why it failed.
void ExportModuleListWithMessages(QWidget* parent, const std::string& fileNameField);

// One page-mode print preview per catalogue, shown one after the other
// (MKDruckenClick): fifteen pieces a page with their drawings and data.
void PrintCataloguesWithPreview(QWidget* parent, const std::vector<std::string>& catalogues);
