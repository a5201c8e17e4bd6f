<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CorvaneFrame</name>
    <message>
        <source>MainCaption</source>
        <translation>Corvane</translation>
    </message>
    <message>
        <source>ToolTip</source>
        <translation>Corvane - 手机遥控此电脑</translation>
    </message>
    <message>
        <source>TrayMenu_Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>TrayMenu_Exit</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>CorvaneWidget</name>
    <message>
        <source>AboutCaption</source>
        <translation>Corvane 课堂遥控</translation>
    </message>
</context>
<context>
    <name>BubbleDialog</name>
    <message>
        <source>ScanQRCodeTips</source>
        <translation>请在手机应用中点击“扫码连接”，扫描此二维码</translation>
    </message>
</context>
</TS>
