<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CorvaneFrame</name>
    <message>
        <source>MainCaption</source>
        <translation>Corvane</translation>
    </message>
    <message>
        <source>ToolTip</source>
        <translation>Corvane - phone remote for this PC</translation>
    </message>
    <message>
        <source>TrayMenu_Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>TrayMenu_Exit</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>CorvaneWidget</name>
    <message>
        <source>AboutCaption</source>
        <translation>Corvane classroom remote</translation>
    </message>
</context>
<context>
    <name>BubbleDialog</name>
    <message>
        <source>ScanQRCodeTips</source>
        <translation>In the phone app, tap &quot;Scan connection&quot; and scan this QR code</translation>
    </message>
</context>
</TS>
