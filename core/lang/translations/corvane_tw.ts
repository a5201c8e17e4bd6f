<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>CorvaneFrame</name>
    <message>
        <source>MainCaption</source>
        <translation>Corvane</translation>
    </message>
    <message>
        <source>ToolTip</source>
        <translation>Corvane - 手機遙控此電腦</translation>
    </message>
    <message>
        <source>TrayMenu_Open</source>
        <translation>開啟</translation>
    </message>
    <message>
        <source>TrayMenu_Exit</source>
        <translation>結束</translation>
    </message>
</context>
<context>
    <name>CorvaneWidget</name>
    <message>
        <source>AboutCaption</source>
        <translation>Corvane 課堂遙控</translation>
    </message>
</context>
<context>
    <name>BubbleDialog</name>
    <message>
        <source>ScanQRCodeTips</source>
        <translation>請在手機應用程式中點選「掃碼連線」，掃描此 QR 碼</translation>
    </message>
</context>
</TS>
