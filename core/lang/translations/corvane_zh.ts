<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BlackboardController</name>
    <message>
        <source>Boardora</source>
        <translation>Boardora 板书相机</translation>
    </message>
</context>
<context>
    <name>BlackboardPictureWindow</name>
    <message>
        <source>Blackboard Picture Viewer</source>
        <translation>板书图片查看器</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Upload to VN</source>
        <translation>上传到白板</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>上传中</translation>
    </message>
    <message>
        <source>Reupload</source>
        <translation>重新上传</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>已上传</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>Images (*.png *.bmp *.jpg)</source>
        <translation>图片 (*.png *.bmp *.jpg)</translation>
    </message>
</context>
<context>
    <name>BubbleDialog</name>
    <message>
        <source>ScanQRCodeTips</source>
        <translation>请在手机应用中点击“扫码连接”，扫描此二维码</translation>
    </message>
</context>
<context>
    <name>CalibrateWindow</name>
    <message>
        <source>Failed to take photo.</source>
        <translation>拍照失败。</translation>
    </message>
    <message>
        <source>Failed to initialize.</source>
        <translation>初始化失败。</translation>
    </message>
    <message>
        <source>Save the result of operations?</source>
        <translation>是否保存本次操作的结果？</translation>
    </message>
    <message>
        <source>Boardora Calibrate</source>
        <translation>Boardora 校准</translation>
    </message>
    <message>
        <source>Please select size</source>
        <translation>请选择尺寸</translation>
    </message>
    <message>
        <source>86 inch</source>
        <translation>86 英寸</translation>
    </message>
    <message>
        <source>80 inch</source>
        <translation>80 英寸</translation>
    </message>
    <message>
        <source>Calibrating</source>
        <translation>正在校准</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Calibrating succeed</source>
        <translation>校准成功</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Calibrating failed</source>
        <translation>校准失败</translation>
    </message>
    <message>
        <source>Drag the four corners to the locate</source>
        <translation>拖动四个角进行定位</translation>
    </message>
    <message>
        <source>Two-finger zoom location interface, one-finger move location interface</source>
        <translation>双指缩放定位界面，单指移动定位界面</translation>
    </message>
    <message>
        <source>Real time location screen:</source>
        <translation>实时定位画面：</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>ChooseBoardColorWidget</name>
    <message>
        <source>ChooseBoardColor</source>
        <translation>选择黑板颜色</translation>
    </message>
    <message>
        <source>Please select color</source>
        <translation>请选择颜色</translation>
    </message>
    <message>
        <source>  Green</source>
        <translation>  绿色</translation>
    </message>
    <message>
        <source>  Black</source>
        <translation>  黑色</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Setting successfully</source>
        <translation>设置成功</translation>
    </message>
</context>
<context>
    <name>ConnectionSetting</name>
    <message>
        <source>Computer Name</source>
        <translation>电脑名称</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Computer name cannot be empty</source>
        <translation>电脑名称不能为空</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>CorvaneClass</name>
    <message>
        <source>Connect Your Phone to Wi-Fi and Scan to Connect</source>
        <translation>手机连接此 Wi-Fi 后扫码连接</translation>
    </message>
    <message>
        <source>Computer is not connected to wireless network</source>
        <translation>电脑未连接无线网络</translation>
    </message>
    <message>
        <source>Starting WiFi hotspot</source>
        <translation>正在开启 WiFi 热点</translation>
    </message>
    <message>
        <source>Connect Your Phone and Computer to Same Network</source>
        <translation>请将手机和电脑连接到同一网络</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>网络设置</translation>
    </message>
    <message>
        <source>Problem information</source>
        <translation>问题详情</translation>
    </message>
    <message>
        <source>Connect Your Phone to Local Computer Network and Scan to Connect</source>
        <translation>手机连接电脑所在的局域网后扫码连接</translation>
    </message>
    <message>
        <source>Please Troubleshoot Network Connectivity Problems</source>
        <translation>请排查网络连接问题</translation>
    </message>
    <message>
        <source>Connection Settings</source>
        <translation>连接设置</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Computer Name</source>
        <translation>电脑名称</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Start Hotspot</source>
        <translation>开启热点</translation>
    </message>
    <message>
        <source>How to connect</source>
        <translation>如何连接</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开连接</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;Auto Start&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;开机自动启动&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;Language&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;语言&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>AboutCaption</source>
        <translation>Corvane 课堂遥控</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Check for update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;a href=&quot;https://www.tavix.com/legal&quot;&gt;&lt;span style=&quot; text-decoration: none; color:#0096ff;&quot;&gt;Legal Statement&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;a href=&quot;https://www.tavix.com/legal&quot;&gt;&lt;span style=&quot; text-decoration: none; color:#0096ff;&quot;&gt;法律声明&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>繁体中文</translation>
    </message>
    <message>
        <source>Copyright © 2026 Tavix. All rights reserved.</source>
        <translation>版权所有 © 2026 Tavix。保留所有权利。</translation>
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
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Boardora will be turn off. Are you sure you want to exit?</source>
        <translation>Boardora 将被关闭，确定要退出吗？</translation>
    </message>
    <message>
        <source>Change Computer Name</source>
        <translation>修改电脑名称</translation>
    </message>
</context>
<context>
    <name>CorvaneInitHelper</name>
    <message>
        <source>listen network fail,port is used</source>
        <translation>网络监听失败，端口已被占用</translation>
    </message>
</context>
<context>
    <name>CorvaneMenu</name>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Phone QR code</source>
        <translation>手机二维码</translation>
    </message>
    <message>
        <source>Klassora QR code</source>
        <translation>Klassora 二维码</translation>
    </message>
</context>
<context>
    <name>CorvaneWidget</name>
    <message>
        <source>Network configuration failed</source>
        <translation>网络配置失败</translation>
    </message>
    <message>
        <source>Configuring network</source>
        <translation>正在配置网络</translation>
    </message>
    <message>
        <source> Connected</source>
        <translation> 已连接</translation>
    </message>
    <message>
        <source> Disconnected</source>
        <translation> 已断开连接</translation>
    </message>
    <message>
        <source>Set Computer Name</source>
        <translation>设置电脑名称</translation>
    </message>
    <message>
        <source>No Password</source>
        <translation>无密码</translation>
    </message>
    <message>
        <source>Connection Settings</source>
        <translation>连接设置</translation>
    </message>
    <message>
        <source>Check Update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Auto start could not be changed: it needs the password of an administrator of this computer.</source>
        <translation>无法更改开机自启动：需要本机管理员的密码。</translation>
    </message>
    <message>
        <source>Failed to connect to %1. Please make sure the %1 Camera is connecting with your PC.</source>
        <translation>无法连接 %1。请确认 %1 摄像头已连接到电脑。</translation>
    </message>
    <message>
        <source>Phones cannot connect: another program is using port %1. Corvane listens on it as soon as it is free.</source>
        <translation>手机无法连接：端口 %1 正被其他程序占用。端口空出后，Corvane 会立即开始监听。</translation>
    </message>
    <message>
        <source>Another program is using port %1. Corvane listens on it as soon as it is free.</source>
        <translation>端口 %1 正被其他程序占用。端口空出后，Corvane 会立即开始监听。</translation>
    </message>
</context>
<context>
    <name>DesktopOpener</name>
    <message>
        <source>The network settings cannot be opened. Please open them in the desktop&apos;s settings.</source>
        <translation>无法打开网络设置，请在系统设置中打开。</translation>
    </message>
    <message>
        <source>The web page cannot be opened. Please open this address in a web browser:</source>
        <translation>无法打开网页，请在浏览器中打开以下地址：</translation>
    </message>
    <message>
        <source>The folder cannot be opened. Please open it in a file manager:</source>
        <translation>无法打开文件夹，请在文件管理器中打开以下文件夹：</translation>
    </message>
</context>
<context>
    <name>DownloadAppWidget</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;Download App&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;下载 App&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>HotspotStatusManager</name>
    <message>
        <source>Hotspot name : </source>
        <translation>热点名称：</translation>
    </message>
    <message>
        <source>Hotspot password: </source>
        <translation>热点密码：</translation>
    </message>
    <message>
        <source>Hotspot may be unstable. It is recommended to use Wi-Fi if available.</source>
        <translation>热点可能不稳定，如有 Wi-Fi，建议使用 Wi-Fi。</translation>
    </message>
    <message>
        <source>Fail to Start Hotspot</source>
        <translation>热点开启失败</translation>
    </message>
</context>
<context>
    <name>MediaPlayer</name>
    <message>
        <source>Playback error</source>
        <translation>播放出错</translation>
    </message>
</context>
<context>
    <name>PicturePreviewWidget</name>
    <message>
        <source>Previous</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>页码</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一页</translation>
    </message>
</context>
<context>
    <name>PictureWidget</name>
    <message>
        <source>Picture is missing</source>
        <translation>图片丢失</translation>
    </message>
</context>
<context>
    <name>PictureWindow</name>
    <message>
        <source>PictureViewerCaption</source>
        <translation>图片查看器</translation>
    </message>
    <message>
        <source>Boardora is initializing</source>
        <translation>Boardora 正在初始化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Insert to VN</source>
        <translation>插入白板</translation>
    </message>
    <message>
        <source>VeskCamera</source>
        <translation>插入展台</translation>
    </message>
    <message>
        <source>Pick</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>画笔</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>页码</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一页</translation>
    </message>
    <message>
        <source>Failed to insert picture.</source>
        <translation>插入图片失败。</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>No Password</source>
        <translation>无密码</translation>
    </message>
</context>
<context>
    <name>QuestionBox</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>RestartDialog</name>
    <message>
        <source>Are you sure you want to restart your computer now?</source>
        <translation>确定要立即重启电脑吗？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重启</translation>
    </message>
</context>
<context>
    <name>SystemUtils</name>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
</context>
<context>
    <name>UpdateWidget</name>
    <message>
        <source>Form</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Check Update...</source>
        <translation>正在检查更新…</translation>
    </message>
    <message>
        <source>Cancle</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>New version available, Would you like to upgrade to the latest version?</source>
        <translation>有新版本可用，是否升级到最新版本？</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>The current version is the latest version!</source>
        <translation>当前已是最新版本！</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>The update check failed. Please try again later.</source>
        <translation>检查更新失败，请稍后重试。</translation>
    </message>
</context>
<context>
    <name>UploadMessageBox</name>
    <message>
        <source>The board is uploaded successfully and can be viewed in the folder - My board</source>
        <translation>板书上传成功，可在文件夹“我的板书”中查看</translation>
    </message>
    <message>
        <source>The board upload failed, the cloud space is insufficient, please clean up and try again</source>
        <translation>板书上传失败，云空间不足，请清理后重试</translation>
    </message>
    <message>
        <source>The board upload failed, the network is abnormal, please try again later</source>
        <translation>板书上传失败，网络异常，请稍后重试</translation>
    </message>
</context>
<context>
    <name>UserGuide</name>
    <message>
        <source>1. App download for Mobile Device</source>
        <translation>1. 在手机上下载 App</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>2. Set Computer Name and Password</source>
        <translation>2. 设置电脑名称和密码</translation>
    </message>
    <message>
        <source>Set the password to prevent misconnection</source>
        <translation>设置密码，防止误连</translation>
    </message>
    <message>
        <source>Computer Name</source>
        <translation>电脑名称</translation>
    </message>
    <message>
        <source>Computer name cannot be empty</source>
        <translation>电脑名称不能为空</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>optional</source>
        <translation>选填</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一步</translation>
    </message>
    <message>
        <source>3. Set the network</source>
        <translation>3. 设置网络</translation>
    </message>
    <message>
        <source>Computer and the mobile device need to be connected in the same network.</source>
        <translation>电脑和手机需要连接到同一网络。</translation>
    </message>
    <message>
        <source>With Wi-Fi </source>
        <translation>有 Wi-Fi </translation>
    </message>
    <message>
        <source>connect the mobile device and the computer into the same WI-FI.</source>
        <translation>将手机和电脑连接到同一个 Wi-Fi。</translation>
    </message>
    <message>
        <source>Without Wi-Fi?</source>
        <translation>没有 Wi-Fi？</translation>
    </message>
    <message>
        <source>Start hotspot</source>
        <translation>开启热点</translation>
    </message>
    <message>
        <source>The computer is offline</source>
        <translation>电脑未联网</translation>
    </message>
    <message>
        <source>Network settings</source>
        <translation>网络设置</translation>
    </message>
    <message>
        <source>Connect to hotspot</source>
        <translation>连接热点</translation>
    </message>
    <message>
        <source>Mobile device connect to hotspot</source>
        <translation>手机连接电脑的热点</translation>
    </message>
    <message>
        <source>It is recommended to </source>
        <translation>建议</translation>
    </message>
    <message>
        <source>use Wi-Fi</source>
        <translation>使用 Wi-Fi</translation>
    </message>
    <message>
        <source>, as more stable </source>
        <translation>，连接更稳定</translation>
    </message>
    <message>
        <source>Hotspot name:</source>
        <translation>热点名称：</translation>
    </message>
    <message>
        <source>Hotspot password:</source>
        <translation>热点密码：</translation>
    </message>
    <message>
        <source>Connect to Wi-Fi</source>
        <translation>连接 Wi-Fi</translation>
    </message>
    <message>
        <source>4. Connect</source>
        <translation>4. 连接</translation>
    </message>
    <message>
        <source>Open the App on the mobile device, choose the computer you want to connect</source>
        <translation>在手机上打开 App，选择要连接的电脑</translation>
    </message>
    <message>
        <source>Cannot find your computer?</source>
        <translation>找不到你的电脑？</translation>
    </message>
    <message>
        <source>Scan QR code to connect</source>
        <translation>扫码连接</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>User Guide(1/4)</source>
        <translation>使用指南（1/4）</translation>
    </message>
    <message>
        <source>User Guide(2/4)</source>
        <translation>使用指南（2/4）</translation>
    </message>
    <message>
        <source>User Guide(3/4)</source>
        <translation>使用指南（3/4）</translation>
    </message>
    <message>
        <source>User Guide(4/4)</source>
        <translation>使用指南（4/4）</translation>
    </message>
    <message>
        <source>Please upgrade the application on your mobile device to latest version. Klassora user, please upgrade the application to V</source>
        <translation>请将手机上的 App 升级到最新版本。Klassora 用户请将 App 升级到 V</translation>
    </message>
    <message>
        <source> or later.</source>
        <translation> 或更高版本。</translation>
    </message>
    <message>
        <source>Use mobile device to scan WiFi with name &quot;</source>
        <translation>请用手机搜索名为“</translation>
    </message>
    <message>
        <source>&quot; and connect to it.</source>
        <translation>”的 WiFi 并连接。</translation>
    </message>
</context>
<context>
    <name>UserGuideWifiUnstarted</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>热点开启失败</translation>
    </message>
    <message>
        <source>Your wireless adapter is unstarted. Please confirm:</source>
        <translation>无线网卡未启用，请确认：</translation>
    </message>
    <message>
        <source>1. Wireless adapter and NIC driver have been installed;</source>
        <translation>1. 已安装无线网卡及其驱动程序；</translation>
    </message>
    <message>
        <source>2. Wireless adapter has been started.</source>
        <translation>2. 无线网卡已启用。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>UserGuideWifiUnsupported</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>热点开启失败</translation>
    </message>
    <message>
        <source>Your NIC driver unable to start hotspot. Please:</source>
        <translation>网卡驱动程序无法开启热点，请：</translation>
    </message>
    <message>
        <source>1. Install NIC driver that support AP mode;</source>
        <translation>1. 安装支持 AP 模式的网卡驱动程序；</translation>
    </message>
    <message>
        <source>2. Plug a usb wifi adapter into your computer.</source>
        <translation>2. 在电脑上插入 USB 无线网卡。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>UserGuideWififailed</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>热点开启失败</translation>
    </message>
    <message>
        <source>Cannot create a WiFi hotspot. Please restart your computer and try starting hotspot again.</source>
        <translation>无法创建 WiFi 热点，请重启电脑后再次尝试开启热点。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重启</translation>
    </message>
</context>
<context>
    <name>UserGuideWififailed_Win10</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>热点开启失败</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cannot create a WiFi hotspot. It is recommended to start hotspot by 3rd party application.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;无法创建 WiFi 热点，建议使用第三方软件开启热点。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
</context>
<context>
    <name>Wififailed</name>
    <message>
        <source>Form</source>
        <translation>热点开启失败</translation>
    </message>
    <message>
        <source>Your NIC driver may experience problems. Please restart your computer and try starting hotspot again.</source>
        <translation>网卡驱动程序可能出现问题，请重启电脑后再次尝试开启热点。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重启</translation>
    </message>
</context>
<context>
    <name>Wififailed_Win10</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Your WIFI may be disabled or occupied, please confirm:&lt;/p&gt;&lt;p&gt;1. Your computer has enable system hotspot;&lt;/p&gt;&lt;p&gt;2. You have close other softwares which occupy system hotspot.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;你的 WiFi 可能已被禁用或占用，请确认：&lt;/p&gt;&lt;p&gt;1. 电脑已启用系统热点；&lt;/p&gt;&lt;p&gt;2. 已关闭占用系统热点的其他软件。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>WirelessAdapterUnstarted</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>热点开启失败</translation>
    </message>
    <message>
        <source>Your wireless adapter is unstarted. Please confirm:</source>
        <translation>无线网卡未启用，请确认：</translation>
    </message>
    <message>
        <source>1. Wireless adapter and NIC driver have been installed;</source>
        <translation>1. 已安装无线网卡及其驱动程序；</translation>
    </message>
    <message>
        <source>2. Wireless adapter has been started.</source>
        <translation>2. 无线网卡已启用。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>WirelessAdapterUnsupported</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>热点开启失败</translation>
    </message>
    <message>
        <source>Your NIC driver unable to start hotspot.</source>
        <translation>网卡驱动程序无法开启热点。</translation>
    </message>
    <message>
        <source>1. Install NIC driver that support AP mode;</source>
        <translation>1. 安装支持 AP 模式的网卡驱动程序；</translation>
    </message>
    <message>
        <source>2. Plug a usb wifi adapter into your computer.</source>
        <translation>2. 在电脑上插入 USB 无线网卡。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>ZLPictureShowHandler</name>
    <message>
        <source>Corvane Picture Viewer</source>
        <translation>Corvane 图片查看器</translation>
    </message>
    <message>
        <source>Corvane Picture Slide Viewer</source>
        <translation>Corvane 图片幻灯片查看器</translation>
    </message>
</context>
</TS>
