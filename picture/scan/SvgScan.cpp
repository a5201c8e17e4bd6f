#include "picture/scan/SvgScan.h"

#include <QXmlStreamReader>

std::string SvgScan::Refusal(const QByteArray& document) {
  if (document.size() > kMaxDocumentBytes) {
    return "an SVG document of more than " + std::to_string(kMaxDocumentBytes) + " bytes";
  }
  QXmlStreamReader xml(document);
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty()) {
      return "an SVG that declares entities";
    }
    if (token == QXmlStreamReader::ProcessingInstruction &&
        xml.processingInstructionTarget() == QLatin1String("xml-stylesheet")) {
      return "an SVG that reads a style sheet from a file";
    }
    if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("image")) {
      return "an SVG that draws a picture of its own";
    }
  }
  if (xml.hasError()) {
    return "an SVG that is not well-formed XML: " + xml.errorString().toStdString();
  }
  return std::string();
}
