<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>BlackboardController</name>
    <message>
        <source>Boardora</source>
        <translation>Boardora 板書相機</translation>
    </message>
</context>
<context>
    <name>BlackboardPictureWindow</name>
    <message>
        <source>Blackboard Picture Viewer</source>
        <translation>板書圖片檢視器</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Upload to VN</source>
        <translation>上傳到白板</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>上傳中</translation>
    </message>
    <message>
        <source>Reupload</source>
        <translation>重新上傳</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>已上傳</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>儲存檔案</translation>
    </message>
    <message>
        <source>Images (*.png *.bmp *.jpg)</source>
        <translation>圖片 (*.png *.bmp *.jpg)</translation>
    </message>
</context>
<context>
    <name>BubbleDialog</name>
    <message>
        <source>ScanQRCodeTips</source>
        <translation>請在手機應用程式中點選「掃碼連線」，掃描此 QR 碼</translation>
    </message>
</context>
<context>
    <name>CalibrateWindow</name>
    <message>
        <source>Failed to take photo.</source>
        <translation>拍照失敗。</translation>
    </message>
    <message>
        <source>Failed to initialize.</source>
        <translation>初始化失敗。</translation>
    </message>
    <message>
        <source>Save the result of operations?</source>
        <translation>是否儲存本次操作的結果？</translation>
    </message>
    <message>
        <source>Boardora Calibrate</source>
        <translation>Boardora 校準</translation>
    </message>
    <message>
        <source>Please select size</source>
        <translation>請選擇尺寸</translation>
    </message>
    <message>
        <source>86 inch</source>
        <translation>86 吋</translation>
    </message>
    <message>
        <source>80 inch</source>
        <translation>80 吋</translation>
    </message>
    <message>
        <source>Calibrating</source>
        <translation>正在校準</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Calibrating succeed</source>
        <translation>校準成功</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Calibrating failed</source>
        <translation>校準失敗</translation>
    </message>
    <message>
        <source>Drag the four corners to the locate</source>
        <translation>拖動四個角進行定位</translation>
    </message>
    <message>
        <source>Two-finger zoom location interface, one-finger move location interface</source>
        <translation>雙指縮放定位介面，單指移動定位介面</translation>
    </message>
    <message>
        <source>Real time location screen:</source>
        <translation>即時定位畫面：</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
</context>
<context>
    <name>ChooseBoardColorWidget</name>
    <message>
        <source>ChooseBoardColor</source>
        <translation>選擇黑板顏色</translation>
    </message>
    <message>
        <source>Please select color</source>
        <translation>請選擇顏色</translation>
    </message>
    <message>
        <source>  Green</source>
        <translation>  綠色</translation>
    </message>
    <message>
        <source>  Black</source>
        <translation>  黑色</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Setting successfully</source>
        <translation>設定成功</translation>
    </message>
</context>
<context>
    <name>ConnectionSetting</name>
    <message>
        <source>Computer Name</source>
        <translation>電腦名稱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Computer name cannot be empty</source>
        <translation>電腦名稱不可空白</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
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
        <translation>手機連上此 Wi-Fi 後掃描 QR 碼連線</translation>
    </message>
    <message>
        <source>Computer is not connected to wireless network</source>
        <translation>電腦未連上無線網路</translation>
    </message>
    <message>
        <source>Starting WiFi hotspot</source>
        <translation>正在開啟 WiFi 熱點</translation>
    </message>
    <message>
        <source>Connect Your Phone and Computer to Same Network</source>
        <translation>請將手機和電腦連上同一個網路</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>網路設定</translation>
    </message>
    <message>
        <source>Problem information</source>
        <translation>問題詳情</translation>
    </message>
    <message>
        <source>Connect Your Phone to Local Computer Network and Scan to Connect</source>
        <translation>手機連上電腦所在的區域網路後掃描 QR 碼連線</translation>
    </message>
    <message>
        <source>Please Troubleshoot Network Connectivity Problems</source>
        <translation>請排除網路連線問題</translation>
    </message>
    <message>
        <source>Connection Settings</source>
        <translation>連線設定</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>Computer Name</source>
        <translation>電腦名稱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Start Hotspot</source>
        <translation>開啟熱點</translation>
    </message>
    <message>
        <source>How to connect</source>
        <translation>如何連線</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已連線</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>中斷連線</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;Auto Start&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;開機自動啟動&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;Language&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;語言&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>AboutCaption</source>
        <translation>Corvane 課堂遙控</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Check for update</source>
        <translation>檢查更新</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;a href=&quot;https://www.tavix.com/legal&quot;&gt;&lt;span style=&quot; text-decoration: none; color:#0096ff;&quot;&gt;Legal Statement&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;a href=&quot;https://www.tavix.com/legal&quot;&gt;&lt;span style=&quot; text-decoration: none; color:#0096ff;&quot;&gt;法律聲明&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>簡體中文</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <source>Copyright © 2026 Tavix. All rights reserved.</source>
        <translation>版權所有 © 2026 Tavix。保留所有權利。</translation>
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
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Boardora will be turn off. Are you sure you want to exit?</source>
        <translation>Boardora 將會關閉，確定要結束嗎？</translation>
    </message>
    <message>
        <source>Change Computer Name</source>
        <translation>變更電腦名稱</translation>
    </message>
</context>
<context>
    <name>CorvaneInitHelper</name>
    <message>
        <source>listen network fail,port is used</source>
        <translation>網路監聽失敗，連接埠已被佔用</translation>
    </message>
</context>
<context>
    <name>CorvaneMenu</name>
    <message>
        <source>Setting</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>Phone QR code</source>
        <translation>手機 QR 碼</translation>
    </message>
    <message>
        <source>Klassora QR code</source>
        <translation>Klassora QR 碼</translation>
    </message>
</context>
<context>
    <name>CorvaneWidget</name>
    <message>
        <source>Network configuration failed</source>
        <translation>網路設定失敗</translation>
    </message>
    <message>
        <source>Configuring network</source>
        <translation>正在設定網路</translation>
    </message>
    <message>
        <source> Connected</source>
        <translation> 已連線</translation>
    </message>
    <message>
        <source> Disconnected</source>
        <translation> 已中斷連線</translation>
    </message>
    <message>
        <source>Set Computer Name</source>
        <translation>設定電腦名稱</translation>
    </message>
    <message>
        <source>No Password</source>
        <translation>無密碼</translation>
    </message>
    <message>
        <source>Connection Settings</source>
        <translation>連線設定</translation>
    </message>
    <message>
        <source>Check Update</source>
        <translation>檢查更新</translation>
    </message>
    <message>
        <source>Auto start could not be changed: it needs the password of an administrator of this computer.</source>
        <translation>無法變更開機自動啟動：需要本機管理員的密碼。</translation>
    </message>
    <message>
        <source>Failed to connect to %1. Please make sure the %1 Camera is connecting with your PC.</source>
        <translation>無法連線至 %1。請確認 %1 攝影機已連接到電腦。</translation>
    </message>
    <message>
        <source>Phones cannot connect: another program is using port %1. Corvane listens on it as soon as it is free.</source>
        <translation>手機無法連線：連接埠 %1 正被其他程式佔用。連接埠空出後，Corvane 會立即開始監聽。</translation>
    </message>
    <message>
        <source>Another program is using port %1. Corvane listens on it as soon as it is free.</source>
        <translation>連接埠 %1 正被其他程式佔用。連接埠空出後，Corvane 會立即開始監聽。</translation>
    </message>
</context>
<context>
    <name>DesktopOpener</name>
    <message>
        <source>The network settings cannot be opened. Please open them in the desktop&apos;s settings.</source>
        <translation>無法開啟網路設定，請在系統設定中開啟。</translation>
    </message>
    <message>
        <source>The web page cannot be opened. Please open this address in a web browser:</source>
        <translation>無法開啟網頁，請在瀏覽器中開啟以下網址：</translation>
    </message>
    <message>
        <source>The folder cannot be opened. Please open it in a file manager:</source>
        <translation>無法開啟資料夾，請在檔案管理員中開啟以下資料夾：</translation>
    </message>
</context>
<context>
    <name>DownloadAppWidget</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;Download App&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#efefef;&quot;&gt;下載 App&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>HotspotStatusManager</name>
    <message>
        <source>Hotspot name : </source>
        <translation>熱點名稱：</translation>
    </message>
    <message>
        <source>Hotspot password: </source>
        <translation>熱點密碼：</translation>
    </message>
    <message>
        <source>Hotspot may be unstable. It is recommended to use Wi-Fi if available.</source>
        <translation>熱點可能不穩定，如有 Wi-Fi，建議使用 Wi-Fi。</translation>
    </message>
    <message>
        <source>Fail to Start Hotspot</source>
        <translation>熱點開啟失敗</translation>
    </message>
</context>
<context>
    <name>MediaPlayer</name>
    <message>
        <source>Playback error</source>
        <translation>播放錯誤</translation>
    </message>
</context>
<context>
    <name>PicturePreviewWidget</name>
    <message>
        <source>Previous</source>
        <translation>上一頁</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>頁碼</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一頁</translation>
    </message>
</context>
<context>
    <name>PictureWidget</name>
    <message>
        <source>Picture is missing</source>
        <translation>圖片遺失</translation>
    </message>
</context>
<context>
    <name>PictureWindow</name>
    <message>
        <source>PictureViewerCaption</source>
        <translation>圖片檢視器</translation>
    </message>
    <message>
        <source>Boardora is initializing</source>
        <translation>Boardora 正在初始化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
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
        <translation>插入展臺</translation>
    </message>
    <message>
        <source>Pick</source>
        <translation>選擇</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>畫筆</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>復原</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一頁</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>頁碼</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一頁</translation>
    </message>
    <message>
        <source>Failed to insert picture.</source>
        <translation>插入圖片失敗。</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>No Password</source>
        <translation>無密碼</translation>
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
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>RestartDialog</name>
    <message>
        <source>Are you sure you want to restart your computer now?</source>
        <translation>確定要立即重新啟動電腦嗎？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重新啟動</translation>
    </message>
</context>
<context>
    <name>SystemUtils</name>
    <message>
        <source>Error</source>
        <translation>錯誤</translation>
    </message>
</context>
<context>
    <name>UpdateWidget</name>
    <message>
        <source>Form</source>
        <translation>檢查更新</translation>
    </message>
    <message>
        <source>Check Update...</source>
        <translation>正在檢查更新…</translation>
    </message>
    <message>
        <source>Cancle</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>New version available, Would you like to upgrade to the latest version?</source>
        <translation>有新版本可用，是否更新至最新版本？</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安裝</translation>
    </message>
    <message>
        <source>The current version is the latest version!</source>
        <translation>目前已是最新版本！</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>The update check failed. Please try again later.</source>
        <translation>檢查更新失敗，請稍後再試。</translation>
    </message>
</context>
<context>
    <name>UploadMessageBox</name>
    <message>
        <source>The board is uploaded successfully and can be viewed in the folder - My board</source>
        <translation>板書上傳成功，可在資料夾「我的板書」中查看</translation>
    </message>
    <message>
        <source>The board upload failed, the cloud space is insufficient, please clean up and try again</source>
        <translation>板書上傳失敗，雲端空間不足，請清理後重試</translation>
    </message>
    <message>
        <source>The board upload failed, the network is abnormal, please try again later</source>
        <translation>板書上傳失敗，網路異常，請稍後重試</translation>
    </message>
</context>
<context>
    <name>UserGuide</name>
    <message>
        <source>1. App download for Mobile Device</source>
        <translation>1. 在手機上下載 App</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>2. Set Computer Name and Password</source>
        <translation>2. 設定電腦名稱和密碼</translation>
    </message>
    <message>
        <source>Set the password to prevent misconnection</source>
        <translation>設定密碼，防止誤連</translation>
    </message>
    <message>
        <source>Computer Name</source>
        <translation>電腦名稱</translation>
    </message>
    <message>
        <source>Computer name cannot be empty</source>
        <translation>電腦名稱不可空白</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>optional</source>
        <translation>選填</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一步</translation>
    </message>
    <message>
        <source>3. Set the network</source>
        <translation>3. 設定網路</translation>
    </message>
    <message>
        <source>Computer and the mobile device need to be connected in the same network.</source>
        <translation>電腦和手機需要連上同一個網路。</translation>
    </message>
    <message>
        <source>With Wi-Fi </source>
        <translation>有 Wi-Fi </translation>
    </message>
    <message>
        <source>connect the mobile device and the computer into the same WI-FI.</source>
        <translation>將手機和電腦連上同一個 Wi-Fi。</translation>
    </message>
    <message>
        <source>Without Wi-Fi?</source>
        <translation>沒有 Wi-Fi？</translation>
    </message>
    <message>
        <source>Start hotspot</source>
        <translation>開啟熱點</translation>
    </message>
    <message>
        <source>The computer is offline</source>
        <translation>電腦未連上網路</translation>
    </message>
    <message>
        <source>Network settings</source>
        <translation>網路設定</translation>
    </message>
    <message>
        <source>Connect to hotspot</source>
        <translation>連上熱點</translation>
    </message>
    <message>
        <source>Mobile device connect to hotspot</source>
        <translation>手機連上電腦的熱點</translation>
    </message>
    <message>
        <source>It is recommended to </source>
        <translation>建議</translation>
    </message>
    <message>
        <source>use Wi-Fi</source>
        <translation>使用 Wi-Fi</translation>
    </message>
    <message>
        <source>, as more stable </source>
        <translation>，連線更穩定</translation>
    </message>
    <message>
        <source>Hotspot name:</source>
        <translation>熱點名稱：</translation>
    </message>
    <message>
        <source>Hotspot password:</source>
        <translation>熱點密碼：</translation>
    </message>
    <message>
        <source>Connect to Wi-Fi</source>
        <translation>連上 Wi-Fi</translation>
    </message>
    <message>
        <source>4. Connect</source>
        <translation>4. 連線</translation>
    </message>
    <message>
        <source>Open the App on the mobile device, choose the computer you want to connect</source>
        <translation>在手機上開啟 App，選擇要連線的電腦</translation>
    </message>
    <message>
        <source>Cannot find your computer?</source>
        <translation>找不到您的電腦？</translation>
    </message>
    <message>
        <source>Scan QR code to connect</source>
        <translation>掃描 QR 碼連線</translation>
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
        <translation>請將手機上的 App 更新至最新版本。Klassora 使用者請將 App 更新至 V</translation>
    </message>
    <message>
        <source> or later.</source>
        <translation> 或更新版本。</translation>
    </message>
    <message>
        <source>Use mobile device to scan WiFi with name &quot;</source>
        <translation>請用手機搜尋名稱為「</translation>
    </message>
    <message>
        <source>&quot; and connect to it.</source>
        <translation>」的 WiFi 並連線。</translation>
    </message>
</context>
<context>
    <name>UserGuideWifiUnstarted</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>熱點開啟失敗</translation>
    </message>
    <message>
        <source>Your wireless adapter is unstarted. Please confirm:</source>
        <translation>無線網路卡未啟用，請確認：</translation>
    </message>
    <message>
        <source>1. Wireless adapter and NIC driver have been installed;</source>
        <translation>1. 已安裝無線網路卡及其驅動程式；</translation>
    </message>
    <message>
        <source>2. Wireless adapter has been started.</source>
        <translation>2. 無線網路卡已啟用。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>UserGuideWifiUnsupported</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>熱點開啟失敗</translation>
    </message>
    <message>
        <source>Your NIC driver unable to start hotspot. Please:</source>
        <translation>網路卡驅動程式無法開啟熱點，請：</translation>
    </message>
    <message>
        <source>1. Install NIC driver that support AP mode;</source>
        <translation>1. 安裝支援 AP 模式的網路卡驅動程式；</translation>
    </message>
    <message>
        <source>2. Plug a usb wifi adapter into your computer.</source>
        <translation>2. 在電腦上插入 USB 無線網路卡。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>UserGuideWififailed</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>熱點開啟失敗</translation>
    </message>
    <message>
        <source>Cannot create a WiFi hotspot. Please restart your computer and try starting hotspot again.</source>
        <translation>無法建立 WiFi 熱點，請重新啟動電腦後再試一次開啟熱點。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重新啟動</translation>
    </message>
</context>
<context>
    <name>UserGuideWififailed_Win10</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>熱點開啟失敗</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cannot create a WiFi hotspot. It is recommended to start hotspot by 3rd party application.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;無法建立 WiFi 熱點，建議使用第三方軟體開啟熱點。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下載</translation>
    </message>
</context>
<context>
    <name>Wififailed</name>
    <message>
        <source>Form</source>
        <translation>熱點開啟失敗</translation>
    </message>
    <message>
        <source>Your NIC driver may experience problems. Please restart your computer and try starting hotspot again.</source>
        <translation>網路卡驅動程式可能發生問題，請重新啟動電腦後再試一次開啟熱點。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重新啟動</translation>
    </message>
</context>
<context>
    <name>Wififailed_Win10</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Your WIFI may be disabled or occupied, please confirm:&lt;/p&gt;&lt;p&gt;1. Your computer has enable system hotspot;&lt;/p&gt;&lt;p&gt;2. You have close other softwares which occupy system hotspot.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;您的 WiFi 可能已停用或被佔用，請確認：&lt;/p&gt;&lt;p&gt;1. 電腦已啟用系統熱點；&lt;/p&gt;&lt;p&gt;2. 已關閉佔用系統熱點的其他軟體。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>WirelessAdapterUnstarted</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>熱點開啟失敗</translation>
    </message>
    <message>
        <source>Your wireless adapter is unstarted. Please confirm:</source>
        <translation>無線網路卡未啟用，請確認：</translation>
    </message>
    <message>
        <source>1. Wireless adapter and NIC driver have been installed;</source>
        <translation>1. 已安裝無線網路卡及其驅動程式；</translation>
    </message>
    <message>
        <source>2. Wireless adapter has been started.</source>
        <translation>2. 無線網路卡已啟用。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>WirelessAdapterUnsupported</name>
    <message>
        <source>Failed to Start Hotspot</source>
        <translation>熱點開啟失敗</translation>
    </message>
    <message>
        <source>Your NIC driver unable to start hotspot.</source>
        <translation>網路卡驅動程式無法開啟熱點。</translation>
    </message>
    <message>
        <source>1. Install NIC driver that support AP mode;</source>
        <translation>1. 安裝支援 AP 模式的網路卡驅動程式；</translation>
    </message>
    <message>
        <source>2. Plug a usb wifi adapter into your computer.</source>
        <translation>2. 在電腦上插入 USB 無線網路卡。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>ZLPictureShowHandler</name>
    <message>
        <source>Corvane Picture Viewer</source>
        <translation>Corvane 圖片檢視器</translation>
    </message>
    <message>
        <source>Corvane Picture Slide Viewer</source>
        <translation>Corvane 圖片投影片檢視器</translation>
    </message>
</context>
</TS>
