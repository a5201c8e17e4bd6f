<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BlackboardController</name>
    <message>
        <source>Boardora</source>
        <translation>Boardora</translation>
    </message>
</context>
<context>
    <name>BlackboardPictureWindow</name>
    <message>
        <source>Blackboard Picture Viewer</source>
        <translation>Blackboard Picture Viewer</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Upload to VN</source>
        <translation>Upload to VN</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Uploading</translation>
    </message>
    <message>
        <source>Reupload</source>
        <translation>Reupload</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Uploaded</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Save File</translation>
    </message>
    <message>
        <source>Images (*.png *.bmp *.jpg)</source>
        <translation>Images (*.png *.bmp *.jpg)</translation>
    </message>
</context>
<context>
    <name>BubbleDialog</name>
    <message>
        <source>ScanQRCodeTips</source>
        <translation>In the phone app, tap &quot;Scan connection&quot; and scan this QR code</translation>
    </message>
</context>
<context>
    <name>CalibrateWindow</name>
    <message>
        <source>Failed to take photo.</source>
        <translation>Failed to take photo.</translation>
    </message>
    <message>
        <source>Failed to initialize.</source>
        <translation>Failed to initialize.</translation>
    </message>
    <message>
        <source>Save the result of operations?</source>
        <translation>Save the result of operations?</translation>
    </message>
    <message>
        <source>Boardora Calibrate</source>
        <translation>Boardora Calibrate</translation>
    </message>
    <message>
        <source>Please select size</source>
        <translation>Please select size</translation>
    </message>
    <message>
        <source>86 inch</source>
        <translation>86 inch</translation>
    </message>
    <message>
        <source>80 inch</source>
        <translation>80 inch</translation>
    </message>
    <message>
        <source>Calibrating</source>
        <translation>Calibrating</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Calibrating succeed</source>
        <translation>Calibrating succeed</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Calibrating failed</source>
        <translation>Calibrating failed</translation>
    </message>
    <message>
        <source>Drag the four corners to the locate</source>
        <translation>Drag the four corners to the locate</translation>
    </message>
    <message>
        <source>Two-finger zoom location interface, one-finger move location interface</source>
        <translation>Two-finger zoom location interface, one-finger move location interface</translation>
    </message>
    <message>
        <source>Real time location screen:</source>
        <translation>Real time location screen:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>ChooseBoardColorWidget</name>
    <message>
        <source>ChooseBoardColor</source>
        <translation>ChooseBoardColor</translation>
    </message>
    <message>
        <source>Please select color</source>
        <translation>Please select color</translation>
    </message>
    <message>
        <source>  Green</source>
        <translation>  Green</translation>
    </message>
    <message>
        <source>  Black</source>
        <translation>  Black</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Setting successfully</source>
        <translation>Setting successfully</translation>
    </message>
</context>
<context>
    <name>ConnectionSetting</name>
    <message>
        <source>Computer Name</source>
        <translation>Computer Name</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Computer name cannot be empty</source>
        <translation>Computer name cannot be empty</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CorvaneClass</name>
    <message>
        <source>Connect Your Phone to Wi-Fi and Scan to Connect</source>
        <translation>Connect Your Phone to Wi-Fi and Scan to Connect</translation>
    </message>
    <message>
        <source>Computer is not connected to wireless network</source>
        <translation>Computer is not connected to wireless network</translation>
    </message>
    <message>
        <source>Starting WiFi hotspot</source>
        <translation>Starting WiFi hotspot</translation>
    </message>
    <message>
        <source>Connect Your Phone and Computer to Same Network</source>
        <translation>Connect Your Phone and Computer to Same Network</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>Network Settings</translation>
    </message>
    <message>
        <source>Problem information</source>
        <translation>Problem information</translation>
    </message>
    <message>
        <source>Connect Your Phone to Local Computer Network and Scan to Connect</source>
        <translation>Connect Your Phone to Local Computer Network and Scan to Connect</translation>
    </message>
    <message>
        <source>Please Troubleshoot Network Connectivity Problems</source>
        <translation>Please Troubleshoot Network Connectivity Problems</translation>
    </message>
    <message>
        <source>Connection Settings</source>
        <translation>Connection Settings</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Computer Name</source>
        <translation>Computer Name</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Start Hotspot</source>
        <translation>Start Hotspot</translation>
    </message>
    <message>
        <source>How to connect</source>
        <translation>How to connect</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;Auto Start&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;Auto Start&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;Language&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;Language&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>AboutCaption</source>
        <translation>Corvane classroom remote</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Check for update</source>
        <translation>Check for update</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;a href=&quot;https://www.tavix.com/legal&quot;&gt;&lt;span style=&quot; text-decoration: none; color:#0096ff;&quot;&gt;Legal Statement&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;a href=&quot;https://www.tavix.com/legal&quot;&gt;&lt;span style=&quot; text-decoration: none; color:#0096ff;&quot;&gt;Legal Statement&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>Simplified Chinese</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>Traditional Chinese</translation>
    </message>
    <message>
        <source>Copyright © 2026 Tavix. All rights reserved.</source>
        <translation>Copyright © 2026 Tavix. All rights reserved.</translation>
    </message>
</context>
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
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Boardora will be turn off. Are you sure you want to exit?</source>
        <translation>Boardora will be turn off. Are you sure you want to exit?</translation>
    </message>
    <message>
        <source>Change Computer Name</source>
        <translation>Change Computer Name</translation>
    </message>
</context>
<context>
    <name>CorvaneInitHelper</name>
    <message>
        <source>listen network fail,port is used</source>
        <translation>listen network fail,port is used</translation>
    </message>
</context>
<context>
    <name>CorvaneMenu</name>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Phone QR code</source>
        <translation>Phone QR code</translation>
    </message>
    <message>
        <source>Klassora QR code</source>
        <translation>Klassora QR code</translation>
    </message>
</context>
<context>
    <name>CorvaneWidget</name>
    <message>
        <source>Network configuration failed</source>
        <translation>Network configuration failed</translation>
    </message>
    <message>
        <source>Configuring network</source>
        <translation>Configuring network</translation>
    </message>
    <message>
        <source> Connected</source>
        <translation> Connected</translation>
    </message>
    <message>
        <source> Disconnected</source>
        <translation> Disconnected</translation>
    </message>
    <message>
        <source>Set Computer Name</source>
        <translation>Set Computer Name</translation>
    </message>
    <message>
        <source>No Password</source>
        <translation>No Password</translation>
    </message>
    <message>
        <source>Connection Settings</source>
        <translation>Connection Settings</translation>
    </message>
    <message>
        <source>Check Update</source>
        <translation>Check Update</translation>
    </message>
    <message>
        <source>Auto start could not be changed: it needs the password of an administrator of this computer.</source>
        <translation>Auto start could not be changed: it needs the password of an administrator of this computer.</translation>
    </message>
    <message>
        <source>Failed to connect to %1. Please make sure the %1 Camera is connecting with your PC.</source>
        <translation>Failed to connect to %1. Please make sure the %1 Camera is connecting with your PC.</translation>
    </message>
    <message>
        <source>Phones cannot connect: another program is using port %1. Corvane listens on it as soon as it is free.</source>
        <translation>Phones cannot connect: another program is using port %1. Corvane listens on it as soon as it is free.</translation>
    </message>
    <message>
        <source>Another program is using port %1. Corvane listens on it as soon as it is free.</source>
        <translation>Another program is using port %1. Corvane listens on it as soon as it is free.</translation>
    </message>
</context>
<context>
    <name>DesktopOpener</name>
    <message>
        <source>The network settings cannot be opened. Please open them in the desktop&apos;s settings.</source>
        <translation>The network settings cannot be opened. Please open them in the desktop&apos;s settings.</translation>
    </message>
    <message>
        <source>The web page cannot be opened. Please open this address in a web browser:</source>
        <translation>The web page cannot be opened. Please open this address in a web browser:</translation>
    </message>
    <message>
        <source>The folder cannot be opened. Please open it in a file manager:</source>
        <translation>The folder cannot be opened. Please open it in a file manager:</translation>
    </message>
</context>
<context>
    <name>DownloadAppWidget</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;Download App&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;Download App&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>HotspotStatusManager</name>
    <message>
        <source>Hotspot name : </source>
        <translation>Hotspot name : </translation>
    </message>
    <message>
        <source>Hotspot password: </source>
        <translation>Hotspot password: </translation>
    </message>
    <message>
        <source>Hotspot may be unstable. It is recommended to use Wi-Fi if available.</source>
        <translation>Hotspot may be unstable. It is recommended to use Wi-Fi if available.</translation>
    </message>
    <message>
        <source>Fail to Start Hotspot</source>
        <translation>Fail to Start Hotspot</translation>
    </message>
</context>
<context>
    <name>MediaPlayer</name>
    <message>
        <source>Playback error</source>
        <translation>Playback error</translation>
    </message>
</context>
<context>
    <name>PicturePreviewWidget</name>
    <message>
        <source>Previous</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
</context>
<context>
    <name>PictureWidget</name>
    <message>
        <source>Picture is missing</source>
        <translation>Picture is missing</translation>
    </message>
</context>
<context>
    <name>PictureWindow</name>
    <message>
        <source>PictureViewerCaption</source>
        <translation>Picture Viewer</translation>
    </message>
    <message>
        <source>Boardora is initializing</source>
        <translation>Boardora is initializing</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Insert to VN</source>
        <translation>Insert to VN</translation>
    </message>
    <message>
        <source>VeskCamera</source>
        <translation>VeskCamera</translation>
    </message>
    <message>
        <source>Pick</source>
        <translation>Pick</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Failed to insert picture.</source>
        <translation>Failed to insert picture.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>No Password</source>
        <translation>No Password</translation>
    </message>
</context>
<context>
    <name>QuestionBox</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>RestartDialog</name>
    <message>
        <source>Are you sure you want to restart your computer now?</source>
        <translation>Are you sure you want to restart your computer now?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
</context>
<context>
    <name>SystemUtils</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>UpdateWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Check Update...</source>
        <translation>Check Update...</translation>
    </message>
    <message>
        <source>Cancle</source>
        <translation>Cancle</translation>
    </message>
    <message>
        <source>New version available, Would you like to upgrade to the latest version?</source>
        <translation>New version available, Would you like to upgrade to the latest version?</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>The current version is the latest version!</source>
        <translation>The current version is the latest version!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The update check failed. Please try again later.</source>
        <translation>The update check failed. Please try again later.</translation>
    </message>
</context>
<context>
    <name>UploadMessageBox</name>
    <message>
        <source>The board is uploaded successfully and can be viewed in the folder - My board</source>
        <translation>The board is uploaded successfully and can be viewed in the folder - My board</translation>
    </message>
    <message>
        <source>The board upload failed, the cloud space is insufficient, please clean up and try again</source>
        <translation>The board upload failed, the cloud space is insufficient, please clean up and try again</translation>
    </message>
    <message>
        <source>The board upload failed, the network is abnormal, please try again later</source>
        <translation>The board upload failed, the network is abnormal, please try again later</translation>
    </message>
</context>
<context>
    <name>UserGuide</name>
    <message>
        <source>1. App download for Mobile Device</source>
        <translation>1. App download for Mobile Device</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>2. Set Computer Name and Password</source>
        <translation>2. Set Computer Name and Password</translation>
    </message>
    <message>
        <source>Set the password to prevent misconnection</source>
        <translation>Set the password to prevent misconnection</translation>
    </message>
    <message>
        <source>Computer Name</source>
        <translation>Computer Name</translation>
    </message>
    <message>
        <source>Computer name cannot be empty</source>
        <translation>Computer name cannot be empty</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>optional</source>
        <translation>optional</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>3. Set the network</source>
        <translation>3. Set the network</translation>
    </message>
    <message>
        <source>Computer and the mobile device need to be connected in the same network.</source>
        <translation>Computer and the mobile device need to be connected in the same network.</translation>
    </message>
    <message>
        <source>With Wi-Fi </source>
        <translation>With Wi-Fi </translation>
    </message>
    <message>
        <source>connect the mobile device and the computer into the same WI-FI.</source>
        <translation>connect the mobile device and the computer into the same WI-FI.</translation>
    </message>
    <message>
        <source>Without Wi-Fi?</source>
        <translation>Without Wi-Fi?</translation>
    </message>
    <message>
        <source>Start hotspot</source>
        <translation>Start hotspot</translation>
    </message>
    <message>
        <source>The computer is offline</source>
        <translation>The computer is offline</translation>
    </message>
    <message>
        <source>Network settings</source>
        <translation>Network settings</translation>
    </message>
    <message>
        <source>Connect to hotspot</source>
        <translation>Connect to hotspot</translation>
    </message>
    <message>
        <source>Mobile device connect to hotspot</source>
        <translation>Mobile device connect to hotspot</translation>
    </message>
    <message>
        <source>It is recommended to </source>
        <translation>It is recommended to </translation>
    </message>
    <message>
        <source>use Wi-Fi</source>
        <translation>use Wi-Fi</translation>
    </message>
    <message>
        <source>, as more stable </source>
        <translation>, as more stable </translation>
    </message>
    <message>
        <source>Hotspot name:</source>
        <translation>Hotspot name:</translation>
    </message>
    <message>
        <source>Hotspot password:</source>
        <translation>Hotspot password:</translation>
    </message>
    <message>
        <source>Connect to Wi-Fi</source>
        <translation>Connect to Wi-Fi</translation>
    </message>
    <message>
        <source>4. Connect</source>
        <translation>4. Connect</translation>
    </message>
    <message>
        <source>Open the App on the mobile device, choose the computer you want to connect</source>
        <translation>Open the App on the mobile device, choose the computer you want to connect</translation>
    </message>
    <message>
        <source>Cannot find your computer?</source>
        <translation>Cannot find your computer?</translation>
    </message>
    <message>
        <source>Scan QR code to connect</source>
        <translation>Scan QR code to connect</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>User Guide(1/4)</source>
        <translation>User Guide(1/4)</translation>
    </message>
    <message>
        <source>User Guide(2/4)</source>
        <translation>User Guide(2/4)</translation>
    </message>
    <message>
        <source>User Guide(3/4)</source>
        <translation>User Guide(3/4)</translation>
    </message>
    <message>
        <source>User Guide(4/4)</source>
        <translation>User Guide(4/4)</translation>
    </message>
    <message>
        <source>Please upgrade the application on your mobile device to latest version. Klassora user, please upgrade the application to V</source>
        <translation>Please upgrade the application on your mobile device to latest version. Klassora user, please upgrade the application to V</translation>
    </message>
    <message>
        <source> or later.</source>
        <translation> or later.</translation>
    </message>
    <message>
        <source>Use mobile device to scan WiFi with name &quot;</source>
        <translation>Use mobile device to scan WiFi with name &quot;</translation>
    </message>
    <message>
        <source>&quot; and connect to it.</source>
        <translation>&quot; and connect to it.</translation>
    </message>
</context>
<context>
    <name>UserGuideWifiUnstarted</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>Failed to Start Hotspot</translation>
    </message>
    <message>
        <source>Your wireless adapter is unstarted. Please confirm:</source>
        <translation>Your wireless adapter is unstarted. Please confirm:</translation>
    </message>
    <message>
        <source>1. Wireless adapter and NIC driver have been installed;</source>
        <translation>1. Wireless adapter and NIC driver have been installed;</translation>
    </message>
    <message>
        <source>2. Wireless adapter has been started.</source>
        <translation>2. Wireless adapter has been started.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>UserGuideWifiUnsupported</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>Failed to Start Hotspot</translation>
    </message>
    <message>
        <source>Your NIC driver unable to start hotspot. Please:</source>
        <translation>Your NIC driver unable to start hotspot. Please:</translation>
    </message>
    <message>
        <source>1. Install NIC driver that support AP mode;</source>
        <translation>1. Install NIC driver that support AP mode;</translation>
    </message>
    <message>
        <source>2. Plug a usb wifi adapter into your computer.</source>
        <translation>2. Plug a usb wifi adapter into your computer.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>UserGuideWififailed</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>Failed to Start Hotspot</translation>
    </message>
    <message>
        <source>Cannot create a WiFi hotspot. Please restart your computer and try starting hotspot again.</source>
        <translation>Cannot create a WiFi hotspot. Please restart your computer and try starting hotspot again.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
</context>
<context>
    <name>UserGuideWififailed_Win10</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>Failed to Start Hotspot</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cannot create a WiFi hotspot. It is recommended to start hotspot by 3rd party application.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cannot create a WiFi hotspot. It is recommended to start hotspot by 3rd party application.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
</context>
<context>
    <name>Wififailed</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Your NIC driver may experience problems. Please restart your computer and try starting hotspot again.</source>
        <translation>Your NIC driver may experience problems. Please restart your computer and try starting hotspot again.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
</context>
<context>
    <name>Wififailed_Win10</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Your WIFI may be disabled or occupied, please confirm:&lt;/p&gt;&lt;p&gt;1. Your computer has enable system hotspot;&lt;/p&gt;&lt;p&gt;2. You have close other softwares which occupy system hotspot.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Your WIFI may be disabled or occupied, please confirm:&lt;/p&gt;&lt;p&gt;1. Your computer has enable system hotspot;&lt;/p&gt;&lt;p&gt;2. You have close other softwares which occupy system hotspot.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>WirelessAdapterUnstarted</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>Failed to Start Hotspot</translation>
    </message>
    <message>
        <source>Your wireless adapter is unstarted. Please confirm:</source>
        <translation>Your wireless adapter is unstarted. Please confirm:</translation>
    </message>
    <message>
        <source>1. Wireless adapter and NIC driver have been installed;</source>
        <translation>1. Wireless adapter and NIC driver have been installed;</translation>
    </message>
    <message>
        <source>2. Wireless adapter has been started.</source>
        <translation>2. Wireless adapter has been started.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>WirelessAdapterUnsupported</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>Failed to Start Hotspot</translation>
    </message>
    <message>
        <source>Your NIC driver unable to start hotspot.</source>
        <translation>Your NIC driver unable to start hotspot.</translation>
    </message>
    <message>
        <source>1. Install NIC driver that support AP mode;</source>
        <translation>1. Install NIC driver that support AP mode;</translation>
    </message>
    <message>
        <source>2. Plug a usb wifi adapter into your computer.</source>
        <translation>2. Plug a usb wifi adapter into your computer.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ZLPictureShowHandler</name>
    <message>
        <source>Corvane Picture Viewer</source>
        <translation>Corvane Picture Viewer</translation>
    </message>
    <message>
        <source>Corvane Picture Slide Viewer</source>
        <translation>Corvane Picture Slide Viewer</translation>
    </message>
</context>
</TS>
