#!/usr/bin/python3
"""Writes a presentation file for LibreOffice Impress: one slide per colour, each filled with its
colour and carrying its number in the top left corner (the centre stays the plain colour).

Usage: impress_deck.py <file.odp> <#rrggbb>...
"""
import sys
import zipfile

MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.presentation"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>
</manifest:manifest>"""

NAMESPACES = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
              'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
              'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
              'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
              'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
              'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
              'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" '
              'office:version="1.2"')

STYLES = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-styles %s>
 <office:automatic-styles>
  <style:page-layout style:name="PM1">
   <style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm"
     fo:margin-right="0cm" fo:page-width="28cm" fo:page-height="15.75cm" style:print-orientation="landscape"/>
  </style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1"/>
 </office:master-styles>
</office:document-styles>""" % NAMESPACES


def content(colours):
    styles = "".join(
        '<style:style style:name="dp%d" style:family="drawing-page"><style:drawing-page-properties '
        'draw:fill="solid" draw:fill-color="%s" presentation:background-visible="true" '
        'presentation:background-objects-visible="true" draw:background-size="full" '
        'presentation:transition-type="none"/></style:style>' % (i, colour)
        for i, colour in enumerate(colours, 1))
    pages = "".join(
        '<draw:page draw:name="page%d" draw:style-name="dp%d" draw:master-page-name="Default">'
        '<draw:frame draw:style-name="gr1" svg:x="0.5cm" svg:y="0.5cm" svg:width="3cm" svg:height="2cm">'
        '<draw:text-box><text:p>%d</text:p></draw:text-box></draw:frame></draw:page>' % (i, i, i)
        for i in range(1, len(colours) + 1))
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s><office:automatic-styles>'
            '<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:stroke="none" '
            'draw:fill="none"/></style:style>%s</office:automatic-styles><office:body><office:presentation>%s'
            '</office:presentation></office:body></office:document-content>' % (NAMESPACES, styles, pages))


def write(path, colours):
    with zipfile.ZipFile(path, "w") as deck:
        deck.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.presentation")
        deck.writestr("META-INF/manifest.xml", MANIFEST, zipfile.ZIP_DEFLATED)
        deck.writestr("styles.xml", STYLES, zipfile.ZIP_DEFLATED)
        deck.writestr("content.xml", content(colours), zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    write(sys.argv[1], sys.argv[2:])
