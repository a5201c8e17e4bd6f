#include "picture/scan/SvgScan.h"

#include <QHash>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <string>
#include <utility>

#include "picture/scan/PictureScan.h"

namespace {

const QString kXlinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");

enum class SvgVisit : char { kNew, kOpen, kDone };

}  // namespace

bool SvgScan::Parse(const QByteArray& document, Tree& tree, PictureScan& scan) {
  QXmlStreamReader xml(document);
  QHash<QString, int> ids;
  std::vector<std::pair<int, QString>> uses;
  std::vector<int> open;
  std::vector<int> lastChild;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty()) {
      scan.Refuse("an SVG that declares entities");
      return false;
    }
    if (token == QXmlStreamReader::ProcessingInstruction &&
        xml.processingInstructionTarget() == QLatin1String("xml-stylesheet")) {
      scan.Refuse("an SVG that reads a style sheet from a file");
      return false;
    }
    if (token == QXmlStreamReader::EndElement) {
      open.pop_back();
      continue;
    }
    if (token != QXmlStreamReader::StartElement) {
      continue;
    }
    if (xml.name() == QLatin1String("image")) {
      scan.Refuse("an SVG that draws a picture of its own");
      return false;
    }
    const int index = static_cast<int>(tree.drawn.size());
    if (index >= kMaxElements) {
      scan.Refuse("an SVG of more than " + std::to_string(kMaxElements) + " elements");
      return false;
    }
    tree.firstChild.push_back(-1);
    tree.nextSibling.push_back(-1);
    tree.drawn.push_back(-1);
    lastChild.push_back(-1);
    if (!open.empty()) {
      const int parent = open.back();
      (lastChild[parent] < 0 ? tree.firstChild[parent] : tree.nextSibling[lastChild[parent]]) = index;
      lastChild[parent] = index;
    }
    open.push_back(index);
    const QXmlStreamAttributes attributes = xml.attributes();
    const QStringRef id = attributes.value(QLatin1String("id"));
    if (!id.isEmpty()) {
      ids.insert(id.toString(), index);
    }
    if (xml.name() == QLatin1String("use")) {
      QStringRef href = attributes.value(kXlinkNamespace, QLatin1String("href"));
      if (href.isEmpty()) {
        href = attributes.value(QLatin1String("href"));
      }
      if (href.startsWith(QLatin1Char('#'))) {
        uses.emplace_back(index, href.mid(1).toString());
      }
    }
  }
  if (xml.hasError()) {
    scan.Refuse("an SVG that is not well-formed XML: " + xml.errorString().toStdString());
    return false;
  }
  for (const auto& [use, target] : uses) {
    tree.drawn[static_cast<std::size_t>(use)] = ids.value(target, -1);
  }
  return true;
}

int64_t SvgScan::DrawnElements(const Tree& tree) {
  if (tree.drawn.empty()) {
    return 0;
  }
  const int64_t above = kMaxDrawnElements + 1;
  std::vector<SvgVisit> visits(tree.drawn.size(), SvgVisit::kNew);
  std::vector<int64_t> counts(tree.drawn.size(), 0);
  std::vector<int> pending{0};
  // What an element draws: itself, its children and, for a <use>, the element it names.
  auto forEachPart = [&tree](int element, auto&& visit) {
    for (int child = tree.firstChild[static_cast<std::size_t>(element)]; child >= 0;
         child = tree.nextSibling[static_cast<std::size_t>(child)]) {
      visit(child);
    }
    if (tree.drawn[static_cast<std::size_t>(element)] >= 0) {
      visit(tree.drawn[static_cast<std::size_t>(element)]);
    }
  };
  while (!pending.empty()) {
    const int element = pending.back();
    SvgVisit& visit = visits[static_cast<std::size_t>(element)];
    if (visit == SvgVisit::kDone) {
      pending.pop_back();
    } else if (visit == SvgVisit::kOpen) {
      int64_t count = 1;
      forEachPart(element, [&](int part) { count = std::min(above, count + counts[static_cast<std::size_t>(part)]); });
      counts[static_cast<std::size_t>(element)] = count;
      visit = SvgVisit::kDone;
      pending.pop_back();
    } else {
      visit = SvgVisit::kOpen;
      bool loop = false;
      forEachPart(element, [&](int part) {
        const SvgVisit state = visits[static_cast<std::size_t>(part)];
        loop = loop || state == SvgVisit::kOpen;
        if (state == SvgVisit::kNew) {
          pending.push_back(part);
        }
      });
      if (loop) {
        return -1;
      }
    }
  }
  return counts[0];
}

void SvgScan::Scan(const QByteArray& document, PictureScan& scan) {
  if (document.size() > kMaxDocumentBytes) {
    scan.Refuse("an SVG document of more than " + std::to_string(kMaxDocumentBytes) + " bytes");
    return;
  }
  Tree tree;
  if (!Parse(document, tree, scan)) {
    return;
  }
  const int64_t drawn = DrawnElements(tree);
  if (drawn < 0) {
    scan.Refuse("an SVG whose references form a loop");
  } else if (drawn > kMaxDrawnElements) {
    scan.Refuse("an SVG that would draw more than " + std::to_string(kMaxDrawnElements) + " elements");
  }
}
