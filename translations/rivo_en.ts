<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>AddressReach</name>
    <message>
        <source>家庭や会社の中だけのアドレス（プライベートアドレス）です</source>
        <translation>is an address of a home or office network only (a private address)</translation>
    </message>
    <message>
        <source>プロバイダーの内側のアドレスです（キャリアグレード NAT）</source>
        <translation>is an address inside the provider&apos;s network (carrier-grade NAT)</translation>
    </message>
    <message>
        <source>家庭や会社の中だけの IPv6 アドレス（ユニークローカル）です</source>
        <translation>is an IPv6 address of a home or office network only (unique local)</translation>
    </message>
    <message>
        <source>同じネットワークの中だけで使うアドレス（リンクローカル）です</source>
        <translation>is an address for the same network segment only (link-local)</translation>
    </message>
    <message>
        <source>このコンピューター自身を指すアドレス（ループバック）です</source>
        <translation>is an address of this computer itself (loopback)</translation>
    </message>
    <message>
        <source>どのコンピューターも指さないアドレスです</source>
        <translation>is an address of no computer at all</translation>
    </message>
    <message>
        <source>グループあてのアドレス（マルチキャスト）です</source>
        <translation>is an address of a group (multicast)</translation>
    </message>
    <message>
        <source>使われていない予約済みのアドレスです</source>
        <translation>is a reserved address that is not in use</translation>
    </message>
    <message>
        <source>インターネットのアドレスです</source>
        <translation>is an internet address</translation>
    </message>
</context>
<context>
    <name>AddressSourceChoice</name>
    <message>
        <source>アドレスを調べるネットワークインターフェースを指定してください。</source>
        <translation>Choose the network interface whose address is read.</translation>
    </message>
    <message>
        <source>ネットワークインターフェース名「%1」は正しくありません。</source>
        <translation>The network interface name &quot;%1&quot; is not valid.</translation>
    </message>
    <message>
        <source>アドレスを調べる Web サービスの URL は、https:// で始まる正しい URL で指定してください。</source>
        <translation>Give the web service that tells the address as a valid URL starting with https://.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>使い方:
  rivo                        通知領域で動かす
  rivo /st | /starttext       開始メッセージを送る（動いている RIVO があればそれに頼む）
  rivo /et | /endtext         終了メッセージを送る（同上）
  rivo --headless             窓なしで動かす（サービス用）
  rivo --status               動いている RIVO の状況を表示する
  rivo --set KEY=VALUE ...    設定を書き込む
  rivo --set-password REVIEW  パスワードを標準入力から読んで記憶する
  rivo --show-settings        設定を表示する（パスワードは伏せる）
  rivo --help | -h            この説明を表示する
  rivo --version              版を表示する

--set の KEY:
  name email reviews source source-interface source-ipv6 source-url forward
  start-end hang-up check interval schedule end-time
  review.&lt;レビュー名&gt;.FIELD の FIELD:
  server account directory file delayed delay data-connection encryption
  transfer-mode certificate own-pages own-start-page own-end-page server-path
  protocol start-note start-text end-note end-text page-language publish
  server-name description keywords
  名前を公開するレビュー: method dns-server dns-name dns-zone dns-ttl dns-key
  dns-algorithm service-url service-account service-hosts end-record
  SFTP のレビュー（encryption=sftp）: host-key key-file

終了コード: 0 成功、1 失敗、2 使い方の誤り。詳しくは man rivo。
</source>
        <translation>Usage:
  rivo                        run in the notification area
  rivo /st | /starttext       send the start page (through the running RIVO, if any)
  rivo /et | /endtext         send the end page (likewise)
  rivo --headless             run without a display (as a service)
  rivo --status               show the state of the running RIVO
  rivo --set KEY=VALUE ...    write settings
  rivo --set-password REVIEW  read a password from standard input and store it
  rivo --show-settings        show the settings (passwords masked)
  rivo --help | -h            show this text
  rivo --version              show the version

KEY of --set:
  name email reviews source source-interface source-ipv6 source-url forward
  start-end hang-up check interval schedule end-time
  FIELD of review.&lt;review&gt;.FIELD:
  server account directory file delayed delay data-connection encryption
  transfer-mode certificate own-pages own-start-page own-end-page server-path
  protocol start-note start-text end-note end-text page-language publish
  server-name description keywords
  for a review that publishes a name: method dns-server dns-name dns-zone
  dns-ttl dns-key dns-algorithm service-url service-account service-hosts
  end-record
  SFTP reviews (encryption=sftp): host-key key-file

Exit codes: 0 success, 1 failure, 2 wrong usage. More in man rivo.
</translation>
    </message>
</context>
<context>
    <name>ConnectionMonitor</name>
    <message>
        <source>&apos;%1&apos; は正しい整数値ではありません</source>
        <translation>&apos;%1&apos; is not a valid whole number</translation>
    </message>
</context>
<context>
    <name>ConnectionTest</name>
    <message>
        <source>FTPサーバーへの接続</source>
        <translation>Connecting to the FTP server</translation>
    </message>
    <message>
        <source>ログイン</source>
        <translation>Logging in</translation>
    </message>
    <message>
        <source>ディレクトリーの変更</source>
        <translation>Changing the directory</translation>
    </message>
    <message>
        <source>テストファイルの書き込み</source>
        <translation>Writing the test file</translation>
    </message>
    <message>
        <source>テストファイルの削除</source>
        <translation>Deleting the test file</translation>
    </message>
    <message>
        <source>切断</source>
        <translation>Disconnecting</translation>
    </message>
    <message>
        <source>中止しました。</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>接続テストを中止しました。</source>
        <translation>The connection test was cancelled.</translation>
    </message>
    <message>
        <source>テストファイル「%1」がサーバーに残っているかもしれません。</source>
        <translation> The test file &quot;%1&quot; may be left on the server.</translation>
    </message>
    <message>
        <source>接続テストは成功しました。</source>
        <translation>The connection test succeeded.</translation>
    </message>
    <message>
        <source>FTPサーバーが例のままです。リモートのページでFTPサーバーのアドレスを入力してください。</source>
        <translation>The FTP server is still the example. Enter the FTP server&apos;s address on the Remote page.</translation>
    </message>
    <message>
        <source>FTPサーバーのアドレスが正しくありません。</source>
        <translation>The FTP server&apos;s address is not valid.</translation>
    </message>
    <message>
        <source>テストファイルを用意できません。</source>
        <translation>The test file cannot be prepared.</translation>
    </message>
    <message>
        <source>ログインしました（パスワードは不要でした）。</source>
        <translation>Logged in (no password was needed).</translation>
    </message>
    <message>
        <source>切断しました。</source>
        <translation>Disconnected.</translation>
    </message>
    <message>
        <source>ログインしました。</source>
        <translation>Logged in.</translation>
    </message>
    <message>
        <source>ディレクトリー「%1」に移動しました。</source>
        <translation>Changed to the directory &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>テストファイル「%1」を書き込みました。</source>
        <translation>Wrote the test file &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>テストファイル「%1」を削除しました。</source>
        <translation>Deleted the test file &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>%1:%2 に接続しました</source>
        <translation>Connected to %1:%2</translation>
    </message>
    <message>
        <source>（TLSで暗号化）</source>
        <translation> (encrypted with TLS)</translation>
    </message>
    <message>
        <source>。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>FTPサーバーが応答しません。</source>
        <translation>The FTP server does not answer.</translation>
    </message>
    <message>
        <source>FTPサーバーとの接続が切れました。</source>
        <translation>The connection to the FTP server was lost.</translation>
    </message>
    <message>
        <source>FTPサーバー「%1」が見つかりません。</source>
        <translation>The FTP server &quot;%1&quot; cannot be found.</translation>
    </message>
    <message>
        <source>FTPサーバーに接続を断られました（ポート %1）。</source>
        <translation>The FTP server refused the connection (port %1).</translation>
    </message>
    <message>
        <source>FTPサーバーに接続できません。</source>
        <translation>Cannot connect to the FTP server.</translation>
    </message>
    <message>
        <source>FTPサーバーの応答が正しくありません。</source>
        <translation>The FTP server&apos;s reply is not valid.</translation>
    </message>
    <message>
        <source>FTPサーバーと暗号化して接続できません。</source>
        <translation>Cannot connect to the FTP server with encryption.</translation>
    </message>
    <message>
        <source>FTPサーバーの証明書を確認できません（%1）。SHA-256 %2。転送のときに、この証明書を信頼するかどうかを尋ねます。</source>
        <translation>The FTP server&apos;s certificate cannot be verified (%1). SHA-256 %2. When sending, RIVO asks whether to trust this certificate.</translation>
    </message>
    <message>
        <source>FTPサーバーの証明書が、信頼した証明書と違います。SHA-256 %1。</source>
        <translation>The FTP server&apos;s certificate differs from the trusted one. SHA-256 %1.</translation>
    </message>
    <message>
        <source>FTPサーバーが接続を受け付けません。</source>
        <translation>The FTP server does not accept the connection.</translation>
    </message>
    <message>
        <source>ログイン名、またはパスワードが違います。</source>
        <translation>The account name or the password is wrong.</translation>
    </message>
    <message>
        <source>ディレクトリー「%1」に移動できません。</source>
        <translation>Cannot change to the directory &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>このディレクトリーにファイルを書き込めません。</source>
        <translation>Cannot write a file in this directory.</translation>
    </message>
    <message>
        <source>テストファイル「%1」を削除できません。サーバーに残っています。</source>
        <translation>Cannot delete the test file &quot;%1&quot;. It is left on the server.</translation>
    </message>
    <message>
        <source>（サーバーの応答: %1）</source>
        <translation> (server reply: %1)</translation>
    </message>
    <message>
        <source>接続テストは失敗しました: %1</source>
        <translation>The connection test failed: %1</translation>
    </message>
    <message>
        <source>サービスが %1 秒以内に応答しません。</source>
        <translation>The service did not answer within %1 seconds.</translation>
    </message>
    <message>
        <source>! 証明書 %1（%2 が発行）を確認しました。</source>
        <translation>! Certificate %1 (issued by %2) checked.</translation>
    </message>
    <message>
        <source>%1:%2 に TLS で接続し、証明書を確かめました。アカウントとパスワードは最初の更新で確かめます（この更新のしくみには、名前を変えずにアカウントだけを確かめる問い合わせがありません）。</source>
        <translation>Connected to %1:%2 with TLS and checked the certificate. The account and password are checked by the first update (the update protocol has no request that checks an account without changing the name).</translation>
    </message>
    <message>
        <source>サービスの証明書を確認できません（%1）。</source>
        <translation>The service&apos;s certificate cannot be verified (%1).</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>サービスに接続できません（%1）。</source>
        <translation>Cannot connect to the service (%1).</translation>
    </message>
    <message>
        <source>DNSサーバーの検索</source>
        <translation>Finding the DNS server</translation>
    </message>
    <message>
        <source>ゾーンの検索（署名した問い合わせ）</source>
        <translation>Finding the zone (signed query)</translation>
    </message>
    <message>
        <source>署名した更新の確認（レコードは変えません）</source>
        <translation>Signed update check (no record changed)</translation>
    </message>
    <message>
        <source>サービスへの TLS 接続</source>
        <translation>TLS connection to the service</translation>
    </message>
    <message>
        <source>DNSサーバー「%1」が見つかりません。</source>
        <translation>DNS server &quot;%1&quot; not found.</translation>
    </message>
    <message>
        <source>%1 のポート %2 に問い合わせます。</source>
        <translation>Asking %1 on port %2.</translation>
    </message>
    <message>
        <source>DNSサーバーの答えが正しくありません。</source>
        <translation>The DNS server&apos;s answer is not valid.</translation>
    </message>
    <message>
        <source>DNSサーバーの答えに署名がありません。TSIG 鍵が確かめられません。</source>
        <translation>The DNS server&apos;s answer is not signed: the TSIG key cannot be checked.</translation>
    </message>
    <message>
        <source>DNSサーバーの答えの署名が正しくありません。TSIG 鍵の秘密を確かめてください。</source>
        <translation>The DNS server&apos;s answer is wrongly signed. Check the TSIG key&apos;s secret.</translation>
    </message>
    <message>
        <source>DNSサーバーが名前 %1 のゾーンを答えません（%2）。</source>
        <translation>The DNS server names no zone for %1 (%2).</translation>
    </message>
    <message>
        <source>DNSサーバーがゾーン %1 の更新を断りました（%2）。ゾーンと、鍵に許されたゾーンを確かめてください。</source>
        <translation>The DNS server refused updates of the zone %1 (%2). Check the zone and which zones the key may update.</translation>
    </message>
    <message>
        <source>（署名を確認しました）</source>
        <translation> (signature checked)</translation>
    </message>
    <message>
        <source>（署名なし）</source>
        <translation> (unsigned)</translation>
    </message>
    <message>
        <source>名前 %1 のゾーンが見つかりません。ゾーンを入力してください。</source>
        <translation>The zone of the name %1 cannot be found. Enter the zone.</translation>
    </message>
    <message>
        <source>ゾーンは %1 です。</source>
        <translation>The zone is %1.</translation>
    </message>
    <message>
        <source>DNSサーバーは TSIG 鍵 %1 の署名を認め、ゾーン %2 を確かめました。名前 %3 を変えてよいかは、最初の更新で確かめます。</source>
        <translation>The DNS server accepted the signature of the TSIG key %1 and confirmed the zone %2. Whether the key may change %3 is checked by the first update.</translation>
    </message>
    <message>
        <source>SFTPサーバーが例のままです。リモートのページでサーバーのアドレスを入力してください。</source>
        <translation>The SFTP server is still the example. Enter the server&apos;s address on the Remote page.</translation>
    </message>
    <message>
        <source>SFTPサーバーのアドレスが正しくありません。</source>
        <translation>The SFTP server&apos;s address is not valid.</translation>
    </message>
    <message>
        <source>! ホスト鍵 %1 %2</source>
        <translation>! Host key %1 %2</translation>
    </message>
    <message>
        <source>%1 に SSH で接続しました（ホスト鍵 %2）。</source>
        <translation>Connected to %1 by SSH (host key %2).</translation>
    </message>
    <message>
        <source>SFTPサーバーのホスト鍵が、信頼した鍵と違います。%1。</source>
        <translation>The SFTP server&apos;s host key differs from the trusted key. %1.</translation>
    </message>
    <message>
        <source>SFTPサーバーのホスト鍵を知りません。%1。転送のときに、この鍵を信頼するかどうかを尋ねます。</source>
        <translation>The SFTP server&apos;s host key is not known. %1. The transfer will ask whether to trust this key.</translation>
    </message>
    <message>
        <source>ディレクトリー「%1」があります。</source>
        <translation>The directory &quot;%1&quot; exists.</translation>
    </message>
    <message>
        <source>SFTPサーバー「%1」が見つかりません。</source>
        <translation>SFTP server &quot;%1&quot; not found.</translation>
    </message>
    <message>
        <source>SFTPサーバーに接続できません。</source>
        <translation>Cannot connect to the SFTP server.</translation>
    </message>
    <message>
        <source>SFTPサーバーが応答しません。</source>
        <translation>The SFTP server does not respond.</translation>
    </message>
    <message>
        <source>SFTPサーバーとの接続が切れました。</source>
        <translation>The connection to the SFTP server was lost.</translation>
    </message>
    <message>
        <source>秘密鍵 %1 を読めません（パスフレーズが違うか、鍵の形式が違います）。</source>
        <translation>Cannot read the private key %1 (wrong passphrase, or a key format not understood).</translation>
    </message>
    <message>
        <source>ディレクトリー「%1」がありません。</source>
        <translation>The directory &quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>SFTPサーバーに拒まれました。</source>
        <translation>Refused by the SFTP server.</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
</context>
<context>
    <name>DnsExchange</name>
    <message>
        <source>DNSサーバーが応答しません。</source>
        <translation>The DNS server does not answer.</translation>
    </message>
    <message>
        <source>DNSサーバーに送れません（%1）。</source>
        <translation>Cannot send to the DNS server (%1).</translation>
    </message>
    <message>
        <source>%1 ポート %2 からの答えを捨てました。</source>
        <translation>Dropped an answer from %1 port %2.</translation>
    </message>
    <message>
        <source>長すぎる答えを捨てました。</source>
        <translation>Dropped an answer that is too long.</translation>
    </message>
    <message>
        <source>ID の違う答えを捨てました。</source>
        <translation>Dropped an answer with another ID.</translation>
    </message>
    <message>
        <source>! 答えが UDP に収まりません。TCP で送り直します。</source>
        <translation>! The answer does not fit in UDP. Sending again over TCP.</translation>
    </message>
    <message>
        <source>DNSサーバーの答えが長すぎます（%1 バイト）。</source>
        <translation>The DNS server&apos;s answer is too long (%1 bytes).</translation>
    </message>
    <message>
        <source>DNSサーバーが ID の違う答えを返しました。</source>
        <translation>The DNS server answered with another ID.</translation>
    </message>
    <message>
        <source>DNSサーバーとの TCP 接続に失敗しました（%1）。</source>
        <translation>The TCP connection to the DNS server failed (%1).</translation>
    </message>
</context>
<context>
    <name>DnsMessage</name>
    <message>
        <source>名前 %1 は使えません。</source>
        <translation>The name %1 cannot be used.</translation>
    </message>
    <message>
        <source>TSIG 鍵で署名できません。鍵を確かめてください。</source>
        <translation>Cannot sign with the TSIG key. Check the key.</translation>
    </message>
    <message>
        <source>DNS の要求を作れません。</source>
        <translation>Cannot make the DNS request.</translation>
    </message>
    <message>
        <source>TSIG 鍵の名前がありません。</source>
        <translation>The TSIG key has no name.</translation>
    </message>
    <message>
        <source>hmac-md5 は使えません。安全でないため RFC 8945 で使われなくなりました。hmac-sha256 の鍵を作ってください。</source>
        <translation>hmac-md5 cannot be used: it is not safe, and RFC 8945 no longer allows it. Make an hmac-sha256 key.</translation>
    </message>
    <message>
        <source>TSIG のアルゴリズム %1 は使えません（hmac-sha256、hmac-sha512、hmac-sha384、hmac-sha224、hmac-sha1）。</source>
        <translation>The TSIG algorithm %1 cannot be used (hmac-sha256, hmac-sha512, hmac-sha384, hmac-sha224, hmac-sha1).</translation>
    </message>
    <message>
        <source>TSIG 鍵の秘密がないか、base64 になっていません。</source>
        <translation>The TSIG key&apos;s secret is missing or not base64.</translation>
    </message>
    <message>
        <source>名前 %1 は DNS の名前になりません。</source>
        <translation>%1 is not a DNS name.</translation>
    </message>
    <message>
        <source>DNS ライブラリ %1 を使用できません（%2）。</source>
        <translation>The DNS library %1 cannot be used (%2).</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>deleted</translation>
    </message>
    <message>
        <source>DNSサーバーは TSIG 鍵 %1 を知りません（BADKEY）。鍵の名前とアルゴリズムを確かめてください。</source>
        <translation>The DNS server does not know the TSIG key %1 (BADKEY). Check the key&apos;s name and algorithm.</translation>
    </message>
    <message>
        <source>DNSサーバーは署名を認めません（BADSIG）。TSIG 鍵の秘密を確かめてください。</source>
        <translation>The DNS server does not accept the signature (BADSIG). Check the TSIG key&apos;s secret.</translation>
    </message>
    <message>
        <source>DNSサーバーとこのコンピューターの時計が合いません（BADTIME、サーバーの時計が %1 秒%2）。時計を合わせてください。</source>
        <translation>The clocks of the DNS server and this computer differ (BADTIME: the server&apos;s clock is %1 seconds %2). Set the clock right.</translation>
    </message>
    <message>
        <source>進んでいます</source>
        <translation>ahead</translation>
    </message>
    <message>
        <source>遅れています</source>
        <translation>behind</translation>
    </message>
</context>
<context>
    <name>DnsUpdateMethod</name>
    <message>
        <source>名前を更新しています。</source>
        <translation>Updating the name.</translation>
    </message>
    <message>
        <source>DNSサーバーのアドレスが正しくありません。</source>
        <translation>The DNS server&apos;s address is not valid.</translation>
    </message>
    <message>
        <source>アドレス %1 は公開できません。</source>
        <translation>The address %1 cannot be published.</translation>
    </message>
    <message>
        <source>DNSサーバーが見つかりません。</source>
        <translation>The DNS server cannot be found.</translation>
    </message>
    <message>
        <source>&lt; (読めない答え)</source>
        <translation>&lt; (an unreadable answer)</translation>
    </message>
    <message>
        <source>DNSサーバーの答えが正しくありません。</source>
        <translation>The DNS server&apos;s answer is not valid.</translation>
    </message>
    <message>
        <source>（署名を確認しました）</source>
        <translation> (signature verified)</translation>
    </message>
    <message>
        <source>（署名なし）</source>
        <translation> (unsigned)</translation>
    </message>
    <message>
        <source>DNSサーバーの答えに署名がありません。信じません。</source>
        <translation>The DNS server&apos;s answer is not signed. It is not believed.</translation>
    </message>
    <message>
        <source>DNSサーバーの答えの署名が正しくありません。信じません。</source>
        <translation>The signature of the DNS server&apos;s answer is wrong. It is not believed.</translation>
    </message>
    <message>
        <source>DNSサーバーが名前 %1 の更新を断りました（%2）。ゾーンと、鍵に許された名前を確かめてください。</source>
        <translation>The DNS server refused to update the name %1 (%2). Check the zone and the names the key may update.</translation>
    </message>
    <message>
        <source>DNSサーバーが更新できませんでした（SERVFAIL）。</source>
        <translation>The DNS server could not update (SERVFAIL).</translation>
    </message>
    <message>
        <source>DNSサーバーが更新を受け付けません（%1）。</source>
        <translation>The DNS server does not take the update (%1).</translation>
    </message>
    <message>
        <source>名前 %1 のゾーンが見つかりません。ゾーンを入力してください。</source>
        <translation>The zone of the name %1 cannot be found. Enter the zone.</translation>
    </message>
    <message>
        <source>更新しました。確かめています。</source>
        <translation>Updated. Checking.</translation>
    </message>
    <message>
        <source>更新の後も、名前 %1 は %2 を指していません。</source>
        <translation>After the update, the name %1 still does not point to %2.</translation>
    </message>
    <message>
        <source>! ゾーンは %1 です。</source>
        <translation>! The zone is %1.</translation>
    </message>
    <message>
        <source>! 終了メッセージ: 名前 %1 はそのまま残します。</source>
        <translation>! End message: the name %1 is left as it is.</translation>
    </message>
    <message>
        <source>%1（残しました）</source>
        <translation>%1 (left)</translation>
    </message>
    <message>
        <source>削除の後も、名前 %1 は %2 を指しています。</source>
        <translation>After the deletion, the name %1 still points to %2.</translation>
    </message>
    <message>
        <source>%1（削除しました）</source>
        <translation>%1 (deleted)</translation>
    </message>
</context>
<context>
    <name>FailureWatch</name>
    <message>
        <source>RIVO: 転送できませんでした</source>
        <translation>RIVO: sending failed</translation>
    </message>
    <message>
        <source>「%1」: %2</source>
        <translation>&quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>RIVO: 転送できました</source>
        <translation>RIVO: sending works again</translation>
    </message>
    <message>
        <source>すべてのレビューを転送しました。</source>
        <translation>Every review was sent.</translation>
    </message>
</context>
<context>
    <name>FormConnectionTest</name>
    <message>
        <source>接続テスト - RIVO</source>
        <translation>Connection test - RIVO</translation>
    </message>
    <message>
        <source>テストファイルを書き込んで削除する（公開中のページには触れません）</source>
        <translation>Write and delete a test file (the published page is not touched)</translation>
    </message>
    <message>
        <source>FTPサーバーとのやりとり：</source>
        <translation>Talk with the FTP server:</translation>
    </message>
    <message>
        <source>開始(&amp;S)</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>中止(&amp;A)</source>
        <translation>C&amp;ancel</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>実行中</source>
        <translation>running</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>失敗</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>・</source>
        <translation>·</translation>
    </message>
    <message>
        <source>レビュー「%1」のDNSサーバー %2 に、TSIG 鍵 %3 で署名して問い合わせます。名前 %4 のレコードは変えません。</source>
        <translation>Asks the DNS server %2 of the review &quot;%1&quot;, signed with the TSIG key %3. The record of %4 is not changed.</translation>
    </message>
    <message>
        <source>DNSサーバーとのやりとり：</source>
        <translation>Talk with the DNS server:</translation>
    </message>
    <message>
        <source>レビュー「%1」のダイナミック DNS サービス %2 に TLS で接続します。アカウントとパスワードは送りません。</source>
        <translation>Connects with TLS to the dynamic DNS service %2 of the review &quot;%1&quot;. The account and password are not sent.</translation>
    </message>
    <message>
        <source>サービスとのやりとり：</source>
        <translation>Talk with the service:</translation>
    </message>
    <message>
        <source>レビュー「%1」のFTPサーバー「%2」に、アカウント「%3」で接続します。</source>
        <translation>Connects to the FTP server &quot;%2&quot; of the review &quot;%1&quot; as &quot;%3&quot;.</translation>
    </message>
    <message>
        <source>「開始」を押すとテストを始めます。</source>
        <translation>Press &quot;Start&quot; to begin the test.</translation>
    </message>
</context>
<context>
    <name>FormMain</name>
    <message>
        <source>切断できるのはダイヤルアップ接続だけです。IPアドレスの取得元がダイヤルアップのときに使えます。</source>
        <translation>Only a dial-up connection can be hung up. This works when the address source is the dial-up link.</translation>
    </message>
    <message>
        <source>転送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>開始メッセージ</source>
        <translation>Start message</translation>
    </message>
    <message>
        <source>終了メッセージ</source>
        <translation>End message</translation>
    </message>
    <message>
        <source>メッセージ</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>オプション</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>この状況のヘルプ(&amp;N)</source>
        <translation>Help on this &amp;page</translation>
    </message>
    <message>
        <source>タイトル(&amp;T)</source>
        <translation>&amp;Contents</translation>
    </message>
    <message>
        <source>トピックの検索(&amp;S)</source>
        <translation>&amp;Search topics</translation>
    </message>
    <message>
        <source>ヘルプの使い方(&amp;H)</source>
        <translation>&amp;How to use help</translation>
    </message>
    <message>
        <source>「%1」</source>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>サーバーレビュー %1 のパスワードを読み出せませんでした。パスワードの鍵が変わったか、失われています。パスワードを入力し直して、記憶してください。</source>
        <translation>The passwords of the server reviews %1 could not be read. The password key has changed or is lost. Enter the passwords again and save them.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>なし</source>
        <translation>none</translation>
    </message>
    <message>
        <source>DNS 更新（RFC 2136）で名前を公開します。更新には TSIG 鍵で署名します。</source>
        <translation>Publishes a name by DNS update (RFC 2136), signed with a TSIG key.</translation>
    </message>
    <message>
        <source>ダイナミック DNS サービスの更新のしくみで名前を公開します。</source>
        <translation>Publishes a name through a dynamic DNS service&apos;s update protocol.</translation>
    </message>
    <message>
        <source>名前を公開するレビューでは使いません。</source>
        <translation>Not used by a review that publishes a name.</translation>
    </message>
    <message>
        <source>レビュー「%1」の %2</source>
        <translation>Review &quot;%1&quot;, %2</translation>
    </message>
    <message>
        <source>IPアドレスのチェックを定期的に行う</source>
        <translation>Check the IP address regularly</translation>
    </message>
    <message>
        <source>IPアドレスのチェック間隔</source>
        <translation>IP address check interval</translation>
    </message>
    <message>
        <source>IPアドレスのチェックを</source>
        <translation>Check the IP address every</translation>
    </message>
    <message>
        <source>時刻は 24 時間制で入力してクダサイ。この時間でも、オンラインでなければ、ファイルの転送は行われません。IPアドレスのチェックを定期的に行うように設定しているときのみ有効です。</source>
        <translation>Enter the time on the 24-hour clock. Nothing is sent at that time while offline. Works only while the IP address is checked regularly.</translation>
    </message>
    <message>
        <source>ウィンドウとメニューの言語は、次に RIVO を起動したときから変わります。</source>
        <translation>The windows and menus change their language at the next start of RIVO.</translation>
    </message>
    <message>
        <source>SFTP では使いません。ページは SSH の接続でそのまま送ります。</source>
        <translation>Not used by SFTP: the page goes as it is over the SSH connection.</translation>
    </message>
    <message>
        <source>SFTPサーバーとの接続のしかたです。サーバーの案内に合わせてください。</source>
        <translation>How RIVO connects to the SFTP server. Follow what your server says.</translation>
    </message>
    <message>
        <source> パスフレーズ：</source>
        <translation> Passphrase:</translation>
    </message>
    <message>
        <source>秘密鍵ファイルのパスフレーズです。サーバーには送りません。パスフレーズのない鍵では空にします。</source>
        <translation>The passphrase of the private key file. It is never sent to the server. Leave it empty for a key without a passphrase.</translation>
    </message>
    <message>
        <source> パスワード：</source>
        <translation> Password:</translation>
    </message>
    <message>
        <source>SFTP では省略できます。SSH_AUTH_SOCK があれば、まず ssh-agent の鍵でログインし、通らなければこのパスワードを使います。</source>
        <translation>SFTP can do without it. With SSH_AUTH_SOCK set, RIVO logs in with the keys of ssh-agent first, and uses this password when they are refused.</translation>
    </message>
    <message>
        <source>秘密鍵ファイル: %1</source>
        <translation>key file: %1</translation>
    </message>
</context>
<context>
    <name>FtpClient</name>
    <message>
        <source>が指定されていません。</source>
        <translation> is not set.</translation>
    </message>
    <message>
        <source>に改行を含めることはできません。</source>
        <translation> cannot contain a line break.</translation>
    </message>
    <message>
        <source>前の要求がまだ終わっていません。</source>
        <translation>The previous request has not finished yet.</translation>
    </message>
    <message>
        <source>FTPサーバーに接続していません。</source>
        <translation>Not connected to the FTP server.</translation>
    </message>
    <message>
        <source>すでにFTPサーバーに接続しています。</source>
        <translation>Already connected to the FTP server.</translation>
    </message>
    <message>
        <source>FTPサーバー</source>
        <translation>The FTP server</translation>
    </message>
    <message>
        <source>アカウント名</source>
        <translation>account name</translation>
    </message>
    <message>
        <source>パスワード</source>
        <translation>The password</translation>
    </message>
    <message>
        <source>ディレクトリー</source>
        <translation>The directory</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>The file name</translation>
    </message>
    <message>
        <source>転送するファイル</source>
        <translation>The file to send</translation>
    </message>
</context>
<context>
    <name>HeadlessMain</name>
    <message>
        <source>既に RIVO が動いています。</source>
        <translation>RIVO is already running.</translation>
    </message>
    <message>
        <source>既に RIVO（%1）が動いています。</source>
        <translation>RIVO (%1) is already running.</translation>
    </message>
    <message>
        <source>RIVO: %1 を作成できません。多重起動を防げません。</source>
        <translation>RIVO: cannot create %1. A second copy cannot be kept from starting.</translation>
    </message>
    <message>
        <source>! %1 で待ち受けられません: %2</source>
        <translation>! Cannot listen on %1: %2</translation>
    </message>
    <message>
        <source>RIVO は動いていません。</source>
        <translation>RIVO is not running.</translation>
    </message>
    <message>
        <source>--set には KEY=VALUE を一つ以上指定してください。</source>
        <translation>--set needs one KEY=VALUE or more.</translation>
    </message>
    <message>
        <source>設定は何も書き込んでいません。</source>
        <translation>Nothing was written to the settings.</translation>
    </message>
    <message>
        <source>「%1」のパスワード:</source>
        <translation>Password of &quot;%1&quot;:</translation>
    </message>
    <message>
        <source>--set-password にはレビュー名を一つ指定してください。</source>
        <translation>--set-password needs one review name.</translation>
    </message>
    <message>
        <source>パスワードが長すぎます（%1 バイトまで）。何も書き込んでいません。</source>
        <translation>The password is too long (at most %1 bytes). Nothing was written.</translation>
    </message>
    <message>
        <source>。何も書き込んでいません。</source>
        <translation>. Nothing was written.</translation>
    </message>
    <message>
        <source>この引数では動けません: %1</source>
        <translation>Cannot run with these arguments: %1</translation>
    </message>
</context>
<context>
    <name>HeadlessProgram</name>
    <message>
        <source>アドレス: </source>
        <translation>Address: </translation>
    </message>
    <message>
        <source>「%1」: %2</source>
        <translation>&quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>RIVO %1 をヘッドレスで開始しました。</source>
        <translation>RIVO %1 started without a display.</translation>
    </message>
    <message>
        <source>! 定期的な接続チェックはオフです（rivo --set check=on で入れます）。</source>
        <translation>! The regular connection check is off (rivo --set check=on turns it on).</translation>
    </message>
    <message>
        <source>サーバーレビュー「%1」のパスワードを読み出せませんでした。rivo --set-password %1 で入れ直してください。</source>
        <translation>The password of the server review &quot;%1&quot; could not be read. Set it again with rivo --set-password %1.</translation>
    </message>
    <message>
        <source>設定を読み直します。</source>
        <translation>Reading the settings again.</translation>
    </message>
    <message>
        <source>! 転送を中断しました。</source>
        <translation>! The send was stopped.</translation>
    </message>
    <message>
        <source>RIVO を終了します。</source>
        <translation>RIVO is ending.</translation>
    </message>
    <message>
        <source>転送が完了したので終了します（forward=on）。</source>
        <translation>The send is complete: ending (forward=on).</translation>
    </message>
    <message>
        <source>転送できなかったレビューがあります。終了します（forward=on、終了コード 1）。</source>
        <translation>A review&apos;s page did not go up: ending (forward=on, exit code 1).</translation>
    </message>
    <message>
        <source>! 画面がないので「いいえ」としました。証明書を信頼するときは rivo --set review.&lt;レビュー名&gt;.certificate=&lt;フィンガープリント&gt;、SSH のホスト鍵は review.&lt;レビュー名&gt;.host-key=SHA256:… で設定します。</source>
        <translation>! Answered &quot;No&quot;: there is no screen. To trust the certificate, set it with rivo --set review.&lt;review name&gt;.certificate=&lt;fingerprint&gt;; an SSH host key with review.&lt;review name&gt;.host-key=SHA256:….</translation>
    </message>
</context>
<context>
    <name>HelpEngine</name>
    <message>
        <source>ヘルプファイル %1 が見つかりません。</source>
        <translation>The help file %1 cannot be found.</translation>
    </message>
    <message>
        <source>ヘルプファイル %1 を開けません。</source>
        <translation>Cannot open the help file %1.</translation>
    </message>
</context>
<context>
    <name>InterfaceAddressSource</name>
    <message>
        <source>インターフェース %1 はダウンしています</source>
        <translation>The interface %1 is down</translation>
    </message>
    <message>
        <source>インターフェース %1 にはグローバル IPv6 アドレスがありません</source>
        <translation>The interface %1 has no global IPv6 address</translation>
    </message>
    <message>
        <source>インターフェース %1 には IPv4 アドレスがありません</source>
        <translation>The interface %1 has no IPv4 address</translation>
    </message>
    <message>
        <source>インターフェース %1 がありません</source>
        <translation>There is no interface %1</translation>
    </message>
    <message>
        <source>インターフェース %1 のアドレス %2 は%3。インターネットからは届きませんが、選ばれたとおり公開します</source>
        <translation>The address %2 of interface %1 %3. It cannot be reached from the internet, but it is published as chosen</translation>
    </message>
</context>
<context>
    <name>LinuxDialUp</name>
    <message>
        <source>! %1 を切断できません。%2 を読めません。</source>
        <translation>! Cannot hang up %1. Cannot read %2.</translation>
    </message>
    <message>
        <source>! %1 を切断できません。%2 にプロセス番号がありません。</source>
        <translation>! Cannot hang up %1. %2 holds no process id.</translation>
    </message>
    <message>
        <source>! %1 を切断できません。%2 のプロセス %3 はもうありません。</source>
        <translation>! Cannot hang up %1. The process %3 of %2 is gone.</translation>
    </message>
    <message>
        <source>! %1 を切断できません。プロセス %2 に終了を求められません（%3）。</source>
        <translation>! Cannot hang up %1. Cannot ask the process %2 to end (%3).</translation>
    </message>
</context>
<context>
    <name>LockHolder</name>
    <message>
        <source>%1、pid %2</source>
        <translation>%1, pid %2</translation>
    </message>
    <message>
        <source>ヘッドレス</source>
        <translation>headless</translation>
    </message>
    <message>
        <source>デスクトップ</source>
        <translation>desktop</translation>
    </message>
</context>
<context>
    <name>LogFile</name>
    <message>
        <source>%1 に書き込めません（%2）</source>
        <translation>Cannot write to %1 (%2)</translation>
    </message>
    <message>
        <source>%1 を %2 にできません（%3）</source>
        <translation>Cannot move %1 to %2 (%3)</translation>
    </message>
    <message>
        <source>! ログファイルに書き込みません: %1</source>
        <translation>! Not writing the log file: %1</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>%1 が見つかりません。</source>
        <translation>Cannot find %1.</translation>
    </message>
    <message>
        <source>既に RIVO が動いています。</source>
        <translation>RIVO is already running.</translation>
    </message>
    <message>
        <source>既に RIVO（%1）が動いています。</source>
        <translation>RIVO (%1) is already running.</translation>
    </message>
    <message>
        <source>%1 を作成できません。多重起動を防げません。</source>
        <translation>Cannot create %1. A second copy cannot be kept from starting.</translation>
    </message>
    <message>
        <source>%1 で待ち受けられません: %2</source>
        <translation>Cannot listen on %1: %2</translation>
    </message>
    <message>
        <source>ディスプレイに接続できません。デスクトップのないマシンでは rivo --headless を使ってください（README の「Run it on a server without a display」、man rivo）。</source>
        <translation>Cannot connect to a display. On a machine without a desktop, use rivo --headless (README: &quot;Run it on a server without a display&quot;; man rivo).</translation>
    </message>
    <message>
        <source>引数「%1」は使えません。</source>
        <translation>Unknown argument &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>NameRules</name>
    <message>
        <source>host か host:port（ポートは 1〜65535、既定は 53）で指定してください</source>
        <translation>give host or host:port (port 1 to 65535, 53 when left out)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>DNSサーバー</source>
        <translation>DNS server</translation>
    </message>
    <message>
        <source>公開する名前</source>
        <translation>name to publish</translation>
    </message>
    <message>
        <source>ゾーン</source>
        <translation>zone</translation>
    </message>
    <message>
        <source>TTL</source>
        <translation>TTL</translation>
    </message>
    <message>
        <source>0〜%1 の秒数で指定してください</source>
        <translation>give seconds from 0 to %1</translation>
    </message>
    <message>
        <source>TSIG 鍵</source>
        <translation>TSIG key</translation>
    </message>
    <message>
        <source>更新 URL</source>
        <translation>update URL</translation>
    </message>
    <message>
        <source>ホスト名</source>
        <translation>host names</translation>
    </message>
    <message>
        <source>終了時のレコード</source>
        <translation>name at the end</translation>
    </message>
    <message>
        <source>ダイナミック DNS サービスの名前は削除できません。</source>
        <translation>A dynamic DNS service&apos;s name cannot be deleted.</translation>
    </message>
</context>
<context>
    <name>OwnFile</name>
    <message>
        <source>%1 はシンボリックリンクです</source>
        <translation>%1 is a symbolic link</translation>
    </message>
    <message>
        <source>%1 はフォルダーではありません</source>
        <translation>%1 is not a folder</translation>
    </message>
    <message>
        <source>%1 は普通のファイルではありません</source>
        <translation>%1 is not a plain file</translation>
    </message>
    <message>
        <source>%1 はほかのユーザー（uid %2）のものです</source>
        <translation>%1 belongs to another user (uid %2)</translation>
    </message>
    <message>
        <source>フォルダー %1 を作れません（%2）</source>
        <translation>Cannot create the folder %1 (%2)</translation>
    </message>
    <message>
        <source>%1 を調べられません（%2）</source>
        <translation>Cannot examine %1 (%2)</translation>
    </message>
    <message>
        <source>%1 を開けません（%2）</source>
        <translation>Cannot open %1 (%2)</translation>
    </message>
</context>
<context>
    <name>PasswordProtector</name>
    <message>
        <source>暗号ライブラリを初期化できません</source>
        <translation>Cannot start the encryption library</translation>
    </message>
    <message>
        <source>パスワードの鍵ファイル &apos;%1&apos; を使用できません。</source>
        <translation>Cannot use the password key file &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>暗号ライブラリ %1 を使用できません（%2）。</source>
        <translation>Cannot use the encryption library %1 (%2).</translation>
    </message>
</context>
<context>
    <name>Program</name>
    <message>
        <source>ログを開く(&amp;L)</source>
        <translation>Open the &amp;log</translation>
    </message>
    <message>
        <source>ログはまだありません。</source>
        <translation>There is no log yet.</translation>
    </message>
    <message>
        <source>%1 を開けません。</source>
        <translation>Cannot open %1.</translation>
    </message>
    <message>
        <source>はじめに: リモートのページでFTPサーバー、アカウント、パスワードを入れて OK を押してください。</source>
        <translation>To begin: enter the FTP server, the account and the password on the Remote page and press OK.</translation>
    </message>
    <message>
        <source>通知領域がないため、設定ウィンドウを開きました。</source>
        <translation>There is no notification area, so the settings window is open.</translation>
    </message>
</context>
<context>
    <name>ProgramValues</name>
    <message>
        <source>未接続です。</source>
        <translation>Not connected.</translation>
    </message>
    <message>
        <source>まだ転送していません。</source>
        <translation>Not sent yet.</translation>
    </message>
</context>
<context>
    <name>QtFileChooser</name>
    <message>
        <source>オリジナル HTML ファイル</source>
        <translation>Own HTML file</translation>
    </message>
    <message>
        <source>ハイパーテキストファイル (*.html *.htm)</source>
        <translation>Hypertext files (*.html *.htm)</translation>
    </message>
    <message>
        <source>全てのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>フォルダー</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>%1 ファイル</source>
        <translation>%1 File</translation>
    </message>
    <message>
        <source>秘密鍵ファイル</source>
        <translation>Private Key File</translation>
    </message>
</context>
<context>
    <name>QtMessageBoxes</name>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>RetrySchedule</name>
    <message>
        <source>認証されなかったため、転送していません。</source>
        <translation>Not sent: the login was refused.</translation>
    </message>
    <message>
        <source>再試行 %1 回目: %2 に再送します</source>
        <translation>Retry %1: sending again at %2</translation>
    </message>
    <message>
        <source>再試行 %1 回目: %2 を再送します。</source>
        <translation>Retry %1: sending %2 again.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>「%1」は設定などを直すまで再試行しません。</source>
        <translation>&quot;%1&quot; is not retried until its settings are mended.</translation>
    </message>
    <message>
        <source>「%1」%2 %3</source>
        <translation>&quot;%1&quot; %2 %3</translation>
    </message>
    <message>
        <source>設定が変わりました。%1 を再送します。</source>
        <translation>The settings changed: sending %1 again.</translation>
    </message>
</context>
<context>
    <name>ReviewSettings</name>
    <message>
        <source>メインレビュー</source>
        <translation>Main review</translation>
    </message>
</context>
<context>
    <name>RouterAddressSource</name>
    <message>
        <source>ルーターに問い合わせています</source>
        <translation>Asking the router</translation>
    </message>
    <message>
        <source>ルーターを探せません（%1）</source>
        <translation>Cannot look for the router (%1)</translation>
    </message>
    <message>
        <source>UPnP に答えるルーターが見つかりません（%1 秒待ちました）</source>
        <translation>No router answers UPnP (waited %1 s)</translation>
    </message>
    <message>
        <source>ルーター %1 には外部アドレスを教えるサービスがありません</source>
        <translation>The router %1 has no service that tells its external address</translation>
    </message>
    <message>
        <source>ルーター %1 の答えに外部アドレスがありません</source>
        <translation>The answer of the router %1 has no external address</translation>
    </message>
    <message>
        <source>ルーター %1 には外部アドレスがありません（インターネット側が未接続です）</source>
        <translation>The router %1 has no external address (its Internet side is not connected)</translation>
    </message>
    <message>
        <source>ルーター %1 の答えた外部アドレスは使える IP アドレスではありません</source>
        <translation>The external address the router %1 gave is not a usable IP address</translation>
    </message>
    <message>
        <source>ルーター %1 に接続できません（%2）</source>
        <translation>Cannot connect to the router %1 (%2)</translation>
    </message>
    <message>
        <source>ルーター %1 が %2 秒以内に答えませんでした</source>
        <translation>The router %1 did not answer within %2 s</translation>
    </message>
    <message>
        <source>ルーター %1 の答えが長すぎます（%2 バイトまで）</source>
        <translation>The answer of the router %1 is too long (%2 bytes at most)</translation>
    </message>
    <message>
        <source>ルーター %1 が HTTP %2 で答えました</source>
        <translation>The router %1 answered with HTTP %2</translation>
    </message>
    <message>
        <source>ルーターのインターネット側のアドレス %1 は%2。インターネットからは届かないため、公開しません</source>
        <translation>The router&apos;s internet-side address %1 %2. It cannot be reached from the internet, so it is not published</translation>
    </message>
    <message>
        <source>ルーター %1 が外部アドレスの変化を通知します</source>
        <translation>Router %1 reports changes of the external address</translation>
    </message>
    <message>
        <source>ルーター %1 の変化の通知を受けられないため、定期確認で問い合わせます（%2）</source>
        <translation>Router %1 cannot send its change reports here: it is asked at the periodic check (%2)</translation>
    </message>
    <message>
        <source>ルーター %1 は変化を通知しないため、定期確認で問い合わせます</source>
        <translation>Router %1 reports no changes: it is asked at the periodic check</translation>
    </message>
</context>
<context>
    <name>RouterEvents</name>
    <message>
        <source>ルーターからの通知を受ける口を開けません</source>
        <translation>Cannot listen for the router&apos;s change reports</translation>
    </message>
    <message>
        <source>ルーターが購読を断りました（HTTP %1）</source>
        <translation>The router refused the subscription (HTTP %1)</translation>
    </message>
</context>
<context>
    <name>ServerReview</name>
    <message>
        <source>FTPサーバーのアドレス</source>
        <translation>FTP server address</translation>
    </message>
    <message>
        <source>アカウント名</source>
        <translation>Account name</translation>
    </message>
    <message>
        <source>HTMLファイルを転送するDIR</source>
        <translation>Directory for the HTML file</translation>
    </message>
    <message>
        <source>転送するHTMLファイル名</source>
        <translation>Name of the HTML file to send</translation>
    </message>
    <message>
        <source>テレホタイムにだけ運転しています。&lt;br&gt;<byte value="xd"/>
テレホタイムにお越しください。</source>
        <translation>This server runs only during the night-time flat-rate hours.&lt;br&gt;<byte value="xd"/>
Please visit us during those hours.</translation>
    </message>
    <message>
        <source>ダイヤルアップサーバー</source>
        <translation>Dial-up server</translation>
    </message>
    <message>
        <source>ダイヤルアップによるサーバーです。</source>
        <translation>A server on a dial-up link.</translation>
    </message>
    <message>
        <source>ダイヤル,ダイアル,アップ,サーバー</source>
        <translation>dial-up,dialup,server</translation>
    </message>
</context>
<context>
    <name>ServiceAnswer</name>
    <message>
        <source>アカウントかパスワードが違います。</source>
        <translation>The account or the password is wrong.</translation>
    </message>
    <message>
        <source>このアカウントでは使えない機能を求めました。</source>
        <translation>The update asked for a feature this account does not have.</translation>
    </message>
    <message>
        <source>ホスト名が完全な名前になっていません。</source>
        <translation>A host name is not a fully qualified name.</translation>
    </message>
    <message>
        <source>ホスト名がこのアカウントにありません。</source>
        <translation>A host name does not belong to this account.</translation>
    </message>
    <message>
        <source>ホスト名が多すぎます。</source>
        <translation>Too many host names.</translation>
    </message>
    <message>
        <source>ホスト名は乱用のため止められています。</source>
        <translation>A host name is blocked for abuse.</translation>
    </message>
    <message>
        <source>サービスはこのプログラムからの更新を断っています。</source>
        <translation>The service refuses updates from this program.</translation>
    </message>
    <message>
        <source>サービスの DNS に障害があります。</source>
        <translation>The service&apos;s DNS has a problem.</translation>
    </message>
    <message>
        <source>サービスに障害があるか、保守中です。</source>
        <translation>The service has a problem or is under maintenance.</translation>
    </message>
</context>
<context>
    <name>ServiceMemory</name>
    <message>
        <source>ファイル %1 に書き込めません</source>
        <translation>Cannot write the file %1</translation>
    </message>
</context>
<context>
    <name>ServiceSettings</name>
    <message>
        <source>http:// は使えません。パスワードが暗号化されずに送られるため、https:// の URL を指定してください。</source>
        <translation>http:// cannot be used: the password would travel in clear. Give an https:// URL.</translation>
    </message>
    <message>
        <source>https:// で始まる正しい URL で指定してください。</source>
        <translation>Give a valid URL that starts with https://.</translation>
    </message>
    <message>
        <source>URL にアカウントやパスワードは書けません。アカウントは service-account、パスワードは rivo --set-password で設定します。</source>
        <translation>The URL cannot hold an account or a password. Set the account with service-account and the password with rivo --set-password.</translation>
    </message>
    <message>
        <source>ホスト名がありません。</source>
        <translation>There is no host name.</translation>
    </message>
</context>
<context>
    <name>ServiceUpdateMethod</name>
    <message>
        <source>ダイナミック DNS サービスで名前を更新しています。</source>
        <translation>Updating the name at the dynamic DNS service.</translation>
    </message>
    <message>
        <source>サービスのアカウントがありません。</source>
        <translation>There is no account for the service.</translation>
    </message>
    <message>
        <source>サービスのパスワードがありません。</source>
        <translation>There is no password for the service.</translation>
    </message>
    <message>
        <source>アドレス %1 は公開できません。</source>
        <translation>The address %1 cannot be published.</translation>
    </message>
    <message>
        <source>! 終了メッセージ: 名前 %1 はそのまま残します。</source>
        <translation>! End message: the name %1 is left as it is.</translation>
    </message>
    <message>
        <source>%1（残しました）</source>
        <translation>%1 (left)</translation>
    </message>
    <message>
        <source>サービスは前の更新に %1 と答えました。%2設定を変えるまで更新を送りません。</source>
        <translation>The service answered %1 to an earlier update. %2 No update is sent until the settings change.</translation>
    </message>
    <message>
        <source>サービスの求めにより、%1 まで更新を送りません。</source>
        <translation>As the service asked, no update is sent until %1.</translation>
    </message>
    <message>
        <source>! サービスはすでに %1 を確かめています。同じアドレスの更新は送りません。</source>
        <translation>! The service has already confirmed %1. No update is sent for the same address.</translation>
    </message>
    <message>
        <source>サービスの証明書を信頼できません。更新を送りませんでした。</source>
        <translation>The service&apos;s certificate cannot be trusted. No update was sent.</translation>
    </message>
    <message>
        <source>サービスが %1 秒以内に答えませんでした。</source>
        <translation>The service did not answer within %1 s.</translation>
    </message>
    <message>
        <source>サービスの答えが大きすぎます（%1 バイトまで）。</source>
        <translation>The service&apos;s answer is too large (at most %1 bytes).</translation>
    </message>
    <message>
        <source>サービスに届きません: %1</source>
        <translation>Cannot reach the service: %1</translation>
    </message>
    <message>
        <source>サービスが %1 と答えました。%2設定を変えるまで更新を送りません。</source>
        <translation>The service answered %1. %2 No update is sent until the settings change.</translation>
    </message>
    <message>
        <source>サービスが %1 と答えました。%2%3 まで更新を送りません。</source>
        <translation>The service answered %1. %2 No update is sent until %3.</translation>
    </message>
    <message>
        <source>サービスが HTTP %1 で答えました。</source>
        <translation>The service answered with HTTP %1.</translation>
    </message>
    <message>
        <source>サービスが更新を受け付けません: %1</source>
        <translation>The service does not take the update: %1</translation>
    </message>
    <message>
        <source>! サービスの答えを覚えておけません: %1</source>
        <translation>! Cannot keep the service&apos;s answer: %1</translation>
    </message>
</context>
<context>
    <name>SettingsEditor</name>
    <message>
        <source>改行や制御文字は使えません</source>
        <translation>line breaks and control characters are not allowed</translation>
    </message>
    <message>
        <source>省略できません</source>
        <translation>cannot be empty</translation>
    </message>
    <message>
        <source>host か host:port（ポートは 1〜65535）で指定してください</source>
        <translation>give host or host:port (port 1 to 65535)</translation>
    </message>
    <message>
        <source>on か off で指定してください</source>
        <translation>give on or off</translation>
    </message>
    <message>
        <source>0〜99999 の秒数で指定してください</source>
        <translation>give seconds from 0 to 99999</translation>
    </message>
    <message>
        <source>ja か en で指定してください</source>
        <translation>give ja or en</translation>
    </message>
    <message>
        <source>http か ftp で指定してください</source>
        <translation>give http or ftp</translation>
    </message>
    <message>
        <source>%1 のどれかで指定してください</source>
        <translation>give one of %1</translation>
    </message>
    <message>
        <source>SHA-256 フィンガープリント（16 進 64 桁、: 区切り可）で指定してください</source>
        <translation>give a SHA-256 fingerprint (64 hex digits, colons allowed)</translation>
    </message>
    <message>
        <source>制御文字は使えません（改行は \n で書きます）</source>
        <translation>control characters are not allowed (write a line break as \n)</translation>
    </message>
    <message>
        <source>レビューは %1 件までです</source>
        <translation>at most %1 reviews</translation>
    </message>
    <message>
        <source>レビュー名に改行や制御文字は使えません</source>
        <translation>a review name cannot hold line breaks or control characters</translation>
    </message>
    <message>
        <source>%1〜%2 の秒数で指定してください</source>
        <translation>give seconds from %1 to %2</translation>
    </message>
    <message>
        <source>時:分（0:00〜23:59）で指定してください</source>
        <translation>give hours:minutes (0:00 to 23:59)</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: KEY=VALUE の形で指定してください</source>
        <translation>&apos;%1&apos;: give KEY=VALUE</translation>
    </message>
    <message>
        <source>そのようなキーはありません</source>
        <translation>no such key</translation>
    </message>
    <message>
        <source>そのようなキーはありません（review.&lt;レビュー名&gt;.&lt;項目&gt;）</source>
        <translation>no such key (review.&lt;review name&gt;.&lt;field&gt;)</translation>
    </message>
    <message>
        <source>レビュー「%1」はありません（reviews= で加えます）</source>
        <translation>there is no review &quot;%1&quot; (reviews= adds it)</translation>
    </message>
    <message>
        <source>パスワードは rivo --set-password %1 で設定します</source>
        <translation>set the password with rivo --set-password %1</translation>
    </message>
    <message>
        <source>レビュー「%1」はありません</source>
        <translation>there is no review &quot;%1&quot;</translation>
    </message>
    <message>
        <source>パスワードが空です</source>
        <translation>the password is empty</translation>
    </message>
    <message>
        <source>パスワードに改行や制御文字は使えません</source>
        <translation>a password cannot hold line breaks or control characters</translation>
    </message>
    <message>
        <source>dialup、interface、router か web で指定してください</source>
        <translation>give dialup, interface, router or web</translation>
    </message>
    <message>
        <source>切断は開始・終了メッセージを送るときだけ使えます（start-end=on も指定します）</source>
        <translation>hanging up works only with the start and end pages (give start-end=on too)</translation>
    </message>
    <message>
        <source>終了メッセージの時刻指定は定期的な接続チェックのときだけ使えます（check=on も指定します）</source>
        <translation>a time for the end page works only with the regular check (give check=on too)</translation>
    </message>
    <message>
        <source># review.%1.password: %2（rivo --set-password %1 で設定します）</source>
        <translation># review.%1.password: %2 (set with rivo --set-password %1)</translation>
    </message>
    <message>
        <source>UTF-8 でない文字があります（端末や入力の文字コードを UTF-8 にしてください）</source>
        <translation>holds bytes that are not UTF-8 (set the terminal or the input to UTF-8)</translation>
    </message>
    <message>
        <source>読み出せません</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>ありません</source>
        <translation>none</translation>
    </message>
    <message>
        <source>0〜%1 の秒数で指定してください</source>
        <translation>give seconds from 0 to %1</translation>
    </message>
    <message>
        <source>TSIG 鍵の秘密は rivo --set-password %1 で設定します</source>
        <translation>set the TSIG key&apos;s secret with rivo --set-password %1</translation>
    </message>
    <message>
        <source># review.%1.dns-secret: %2（TSIG 鍵の秘密。rivo --set-password %1 で設定します）</source>
        <translation># review.%1.dns-secret: %2 (the TSIG key&apos;s secret; set with rivo --set-password %1)</translation>
    </message>
    <message>
        <source># review.%1.service-password: %2（サービスのパスワード。rivo --set-password %1 で設定します）</source>
        <translation># review.%1.service-password: %2 (the service&apos;s password; set it with rivo --set-password %1)</translation>
    </message>
    <message>
        <source>サービスのパスワードは rivo --set-password %1 で設定します</source>
        <translation>Set the service&apos;s password with rivo --set-password %1</translation>
    </message>
    <message>
        <source>ダイナミック DNS サービスの名前は削除できません（delete は method=dns のレビューだけです）</source>
        <translation>A dynamic DNS service&apos;s name cannot be deleted (delete is for method=dns reviews only)</translation>
    </message>
    <message>
        <source>ssh-keygen -l が示す形（SHA256:…）で指定してください</source>
        <translation>give it as ssh-keygen -l shows it (SHA256:…)</translation>
    </message>
</context>
<context>
    <name>SettingsRules</name>
    <message>
        <source>://現在のIPアドレス/</source>
        <translation>://current address/</translation>
    </message>
    <message>
        <source> の サーバー名、</source>
        <translation>: server name, </translation>
    </message>
    <message>
        <source> の アカウント、</source>
        <translation>: account, </translation>
    </message>
    <message>
        <source> の パスワード、</source>
        <translation>: password, </translation>
    </message>
    <message>
        <source> の ファイル名、</source>
        <translation>: file name, </translation>
    </message>
    <message>
        <source>が入力されていません。これらは省略できない要素なので、必ず入力してください。</source>
        <translation>not entered. These are required; please enter them.</translation>
    </message>
    <message>
        <source>レビュー名が入力されていません。レビュー名を入力してください。</source>
        <translation>No review name was entered. Please enter a review name.</translation>
    </message>
    <message>
        <source>レビュー名に改行や制御文字は使えません。一行のレビュー名を入力してください。</source>
        <translation>A review name cannot hold line breaks or control characters. Please enter a review name of one line.</translation>
    </message>
    <message>
        <source>「%1」という名前のレビューは既にあります。別のレビュー名を入力してください。</source>
        <translation>A review named &quot;%1&quot; already exists. Please enter another review name.</translation>
    </message>
    <message>
        <source> の DNSサーバー、</source>
        <translation>: DNS server, </translation>
    </message>
    <message>
        <source> の 公開する名前、</source>
        <translation>: name to publish, </translation>
    </message>
    <message>
        <source> の TSIG 鍵の名前、</source>
        <translation>: TSIG key name, </translation>
    </message>
    <message>
        <source> の TSIG 鍵の秘密、</source>
        <translation>: TSIG key secret, </translation>
    </message>
    <message>
        <source> の 更新 URL、</source>
        <translation>: update URL, </translation>
    </message>
    <message>
        <source> の サービスのアカウント、</source>
        <translation>: service account, </translation>
    </message>
    <message>
        <source> の サービスのパスワード、</source>
        <translation>: service password, </translation>
    </message>
    <message>
        <source> の ホスト名、</source>
        <translation>: host names, </translation>
    </message>
    <message>
        <source>改行や制御文字は使えません</source>
        <translation>line breaks and control characters are not allowed</translation>
    </message>
    <message>
        <source>絶対パスか ~/ で始まるパスで指定してください</source>
        <translation>give an absolute path or one that starts with ~/</translation>
    </message>
    <message>
        <source>ファイル %1 がありません</source>
        <translation>there is no file %1</translation>
    </message>
    <message>
        <source>%1 はファイルではありません</source>
        <translation>%1 is not a file</translation>
    </message>
    <message>
        <source>ファイル %1 を読む権限がありません</source>
        <translation>you may not read the file %1</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>&apos;%1&apos; の取得に失敗しました</source>
        <translation>cannot read &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; のデータ型が不正です</source>
        <translation>&apos;%1&apos; has a wrong type</translation>
    </message>
    <message>
        <source>&apos;%1&apos; の設定に失敗しました</source>
        <translation>cannot write &apos;%1&apos;</translation>
    </message>
    <message>
        <source>設定ファイルを使いません: %1</source>
        <translation>Not using the settings file: %1</translation>
    </message>
</context>
<context>
    <name>SftpPageMethod</name>
    <message>
        <source>SSH ライブラリ %1 を使用できません（%2）。</source>
        <translation>The SSH library %1 cannot be used (%2).</translation>
    </message>
    <message>
        <source>SSH セッションを作れません。</source>
        <translation>Cannot create an SSH session.</translation>
    </message>
    <message>
        <source>! ログインしました。SFTP を使います。</source>
        <translation>! Logged in. Using SFTP.</translation>
    </message>
    <message>
        <source>! サーバーは posix-rename を提供しません。ページを削除してから名前を変えます。</source>
        <translation>! The server does not offer posix-rename: the page is removed, then the new one renamed.</translation>
    </message>
    <message>
        <source>認証されました。ファイルをアップロードしています。</source>
        <translation>Logged in. Uploading the file.</translation>
    </message>
    <message>
        <source>SFTPサーバーが見つかりません。</source>
        <translation>SFTP server not found.</translation>
    </message>
    <message>
        <source>SFTPサーバーに接続できません。</source>
        <translation>Cannot connect to the SFTP server.</translation>
    </message>
    <message>
        <source>SFTPサーバーが応答しません。切断しました。</source>
        <translation>The SFTP server does not respond. Disconnected.</translation>
    </message>
    <message>
        <source>SFTPサーバーとの接続が切れました。</source>
        <translation>The connection to the SFTP server was lost.</translation>
    </message>
    <message>
        <source>認証されません。切断しました。</source>
        <translation>Not authenticated. Disconnected.</translation>
    </message>
    <message>
        <source>秘密鍵 %1 を読めません（パスフレーズが違うか、鍵の形式が違います）。</source>
        <translation>Cannot read the private key %1 (wrong passphrase, or a key format not understood).</translation>
    </message>
    <message>
        <source>ディレクトリーがありません。切断しました。</source>
        <translation>The directory does not exist. Disconnected.</translation>
    </message>
    <message>
        <source>アップロードを許されません。切断しました。</source>
        <translation>Upload not permitted. Disconnected.</translation>
    </message>
    <message>
        <source>アップロードできません。切断しました。</source>
        <translation>Cannot upload. Disconnected.</translation>
    </message>
    <message>
        <source>SFTPサーバーが例のままです。リモートのページでサーバーのアドレスを入力してください。</source>
        <translation>The SFTP server is still the example. Enter the server&apos;s address on the Remote page.</translation>
    </message>
    <message>
        <source>SFTPサーバーのアドレスが正しくありません。</source>
        <translation>The SFTP server&apos;s address is not valid.</translation>
    </message>
    <message>
        <source>! ホスト鍵 %1 %2</source>
        <translation>! Host key %1 %2</translation>
    </message>
    <message>
        <source>! レビューで信頼したホスト鍵です。</source>
        <translation>! The host key the review trusts.</translation>
    </message>
    <message>
        <source>! known_hosts にあるホスト鍵です。</source>
        <translation>! The host key is in known_hosts.</translation>
    </message>
    <message>
        <source>SFTPサーバー %1 のホスト鍵が、信頼した鍵と違います。切断しました。パスワードも鍵も送っていません。（%2）</source>
        <translation>The host key of the SFTP server %1 differs from the trusted key. Disconnected; no password or key was sent. (%2)</translation>
    </message>
    <message>
        <source>SFTPサーバー %1 のホスト鍵を知りません。

%2 鍵のフィンガープリント:
%3

この鍵がサーバーのものであることを確かめましたか？「はい」を選ぶと、レビュー「%4」ではこの鍵を信頼します。</source>
        <translation>The host key of the SFTP server %1 is not known.

%2 key fingerprint:
%3

Have you checked that this key is the server&apos;s? Choose &quot;Yes&quot; to trust this key for the review &quot;%4&quot;.</translation>
    </message>
    <message>
        <source>! ホスト鍵を信頼しました（%1）</source>
        <translation>! Host key trusted (%1)</translation>
    </message>
    <message>
        <source>SFTPサーバー %1 のホスト鍵を確認できません。切断しました。確かめてから rivo --set review.%2.host-key=%3 で信頼できます。</source>
        <translation>Cannot verify the host key of the SFTP server %1. Disconnected. Once checked, trust it with rivo --set review.%2.host-key=%3.</translation>
    </message>
    <message>
        <source>! 認証の一部が済みました。サーバーは続けて %1 を求めています。</source>
        <translation>! Part of the authentication is done. The server now asks for %1.</translation>
    </message>
    <message>
        <source>SFTPサーバーは %1 での認証を求めています。鍵ファイルを使うレビューでは、パスワードは秘密鍵のパスフレーズなので、サーバーには送りません。切断しました。サーバーのパスワードも使うには、鍵を ssh-agent に登録し、鍵ファイル（key-file）を空にして、パスワードにサーバーのパスワードを入力してください。</source>
        <translation>The SFTP server asks for authentication by %1. In a review with a key file, the password is the private key&apos;s passphrase, so it is not sent to the server. Disconnected. To use the server&apos;s password as well, add the key to ssh-agent, leave the key file (key-file) empty and enter the server&apos;s password as the password.</translation>
    </message>
</context>
<context>
    <name>StatusBoard</name>
    <message>
        <source>RIVO: %1（pid %2）</source>
        <translation>RIVO: %1 (pid %2)</translation>
    </message>
    <message>
        <source>アドレス: %1</source>
        <translation>Address: %1</translation>
    </message>
    <message>
        <source>取得元: %1</source>
        <translation>Source: %1</translation>
    </message>
    <message>
        <source>転送: %1</source>
        <translation>Sending: %1</translation>
    </message>
    <message>
        <source>転送中（%1）</source>
        <translation>sending (%1)</translation>
    </message>
    <message>
        <source>待機中</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>次の確認: %1</source>
        <translation>Next check: %1</translation>
    </message>
    <message>
        <source>定期確認はオフです</source>
        <translation>regular check is off</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>none</translation>
    </message>
    <message>
        <source>レビュー「%1」: 最後の成功 %2 / 最後の失敗 %3</source>
        <translation>Review &quot;%1&quot;: last success %2 / last failure %3</translation>
    </message>
    <message>
        <source>インターフェース %1（%2）</source>
        <translation>interface %1 (%2)</translation>
    </message>
    <message>
        <source>ルーター</source>
        <translation>router</translation>
    </message>
    <message>
        <source>Web サービス %1</source>
        <translation>web service %1</translation>
    </message>
    <message>
        <source>ダイヤルアップ</source>
        <translation>dial-up</translation>
    </message>
    <message>
        <source>次の再送: %1</source>
        <translation>Next retry: %1</translation>
    </message>
    <message>
        <source>%1（%2 回目）</source>
        <translation>%1 (attempt %2)</translation>
    </message>
    <message>
        <source>ヘッドレス</source>
        <translation>headless</translation>
    </message>
    <message>
        <source>デスクトップ</source>
        <translation>desktop</translation>
    </message>
    <message>
        <source>アドレスについて: %1</source>
        <translation>About the address: %1</translation>
    </message>
    <message>
        <source>レビュー「%1」の公開: %2</source>
        <translation>Review &quot;%1&quot; published: %2</translation>
    </message>
    <message>
        <source>すぐに通知</source>
        <translation>reported at once</translation>
    </message>
    <message>
        <source>定期確認で問い合わせ</source>
        <translation>asked at the periodic check</translation>
    </message>
    <message>
        <source>変化の検出: %1</source>
        <translation>Changes: %1</translation>
    </message>
    <message>
        <source>%1（最後の変化 %2）</source>
        <translation>%1 (last change %2)</translation>
    </message>
</context>
<context>
    <name>TformChangeReview</name>
    <message>
        <source>レビュー名変更</source>
        <translation>Rename review</translation>
    </message>
    <message>
        <source>レビュー名を変更します。</source>
        <translation>Renames the review.</translation>
    </message>
    <message>
        <source>現在のレビュー名：</source>
        <translation>Current name:</translation>
    </message>
    <message>
        <source>新しいレビュー名：</source>
        <translation>New name:</translation>
    </message>
    <message>
        <source>変更</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TformDeleteReview</name>
    <message>
        <source>レビューの消去</source>
        <translation>Delete review</translation>
    </message>
    <message>
        <source>レビューを消去してもよろしいですか？</source>
        <translation>Delete the review?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TformMain</name>
    <message>
        <source>設定 - RIVO</source>
        <translation>Settings - RIVO</translation>
    </message>
    <message>
        <source>ユーザー</source>
        <translation>User</translation>
    </message>
    <message>
        <source>管理者</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>ユーザー名：</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>このプログラムの使用者の名前です。</source>
        <translation>The name of this program&apos;s user.</translation>
    </message>
    <message>
        <source>Emailアドレス：</source>
        <translation>E-mail address:</translation>
    </message>
    <message>
        <source>このプログラムの使用者の電子メールアドレスです。</source>
        <translation>The e-mail address of this program&apos;s user.</translation>
    </message>
    <message>
        <source>管理者名、および連絡用アドレスとして、転送されます。サーバーに問題があったときの報告に使われますので、正しく書いてください。</source>
        <translation>Sent as the administrator&apos;s name and contact address. Visitors use them to report problems with the server, so write them correctly.</translation>
    </message>
    <message>
        <source>現在の状況</source>
        <translation>Current state</translation>
    </message>
    <message>
        <source>ネットワークの現在の状況を表示します。</source>
        <translation>Shows the current state of the network.</translation>
    </message>
    <message>
        <source>IP：</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>現在のこのコンピューターのIPアドレスです。</source>
        <translation>This computer&apos;s current IP address.</translation>
    </message>
    <message>
        <source>未接続です。</source>
        <translation>Not connected.</translation>
    </message>
    <message>
        <source>レビュー：</source>
        <translation>Review:</translation>
    </message>
    <message>
        <source>まだ転送していません。</source>
        <translation>Not sent yet.</translation>
    </message>
    <message>
        <source>状態：</source>
        <translation>State:</translation>
    </message>
    <message>
        <source>このプログラムがファイルを転送したかどうかを表示します。</source>
        <translation>Shows whether this program has sent the file.</translation>
    </message>
    <message>
        <source>サービス</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>HTMLファイルの転送先サーバー（リモートサーバー）とダイヤルアップサーバー（ダイナミックサーバー）の情報を指定します。パブリッシュやメッセージの情報などもあわせ、RIVOが転送する一つのHTMLファイルの分の情報をまとめて、サーバーレビューと呼びます。</source>
        <translation>Enter the server the HTML file goes to (remote server) and the dial-up server (dynamic server). All that belongs to one HTML file RIVO sends, messages and publishing included, is called a server review.</translation>
    </message>
    <message>
        <source>サーバーレビュー：</source>
        <translation>Server review:</translation>
    </message>
    <message>
        <source>名前変更</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>新規レビュー</source>
        <translation>New review</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>リモート</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>RIVOファイルを転送するサーバーについての情報を指定してください。*があるものは省略できません。</source>
        <translation>Enter the server RIVO sends its file to. Fields marked * are required.</translation>
    </message>
    <message>
        <source>*サーバー：</source>
        <translation>*Server:</translation>
    </message>
    <message>
        <source>あなたのプロバイダーのFTPサーバーのアドレスを入力してください。</source>
        <translation>Enter the address of your provider&apos;s FTP server.</translation>
    </message>
    <message>
        <source>*アカウント：</source>
        <translation>*Account:</translation>
    </message>
    <message>
        <source>あなたのアカウント名を入力してください。</source>
        <translation>Enter your account name.</translation>
    </message>
    <message>
        <source>*パスワード：</source>
        <translation>*Password:</translation>
    </message>
    <message>
        <source> ディレクトリー：</source>
        <translation> Directory:</translation>
    </message>
    <message>
        <source>*ファイル：</source>
        <translation>*File:</translation>
    </message>
    <message>
        <source>自分のサーバーへ転送するタイミングを指定する</source>
        <translation>Set when visitors are taken to my server</translation>
    </message>
    <message>
        <source>転送のタイミング</source>
        <translation>Timing</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>秒待ってから転送する。</source>
        <translation>seconds, then take visitors on.</translation>
    </message>
    <message>
        <source>リモートII</source>
        <translation>Remote II</translation>
    </message>
    <message>
        <source>オリジナルの HTML ファイルを転送する</source>
        <translation>Send my own HTML files</translation>
    </message>
    <message>
        <source>オリジナル HTML ファイル</source>
        <translation>Own HTML files</translation>
    </message>
    <message>
        <source>開始：</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>終了：</source>
        <translation>End:</translation>
    </message>
    <message>
        <source>◆ 注意 ◆</source>
        <translation>◆ Note ◆</translation>
    </message>
    <message>
        <source>オリジナルの HTML ファイルを使用する場合、その HTML ファイル中のマクロ文字列を、現在の設定に合わせて置き換え、それを転送します。現在対応しているマクロ文字列は、次の通りです。これ以外の部分は、指定した HTML ファイルの通りに転送します。</source>
        <translation>With your own HTML files, RIVO replaces the macros in them with the current values and sends the result. It knows the macros below. Everything else is sent as the file has it.</translation>
    </message>
    <message>
        <source>%LOCAL_IPADDRESS%  現在の IP アドレス</source>
        <translation>%LOCAL_IPADDRESS%  the current IP address</translation>
    </message>
    <message>
        <source>ダイナミック</source>
        <translation>Dynamic</translation>
    </message>
    <message>
        <source>ディレクトリー、ファイルを指定してください。</source>
        <translation>Enter the directory and the file.</translation>
    </message>
    <message>
        <source>プロトコル</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>転送するプロトコルを</source>
        <translation>Send visitors by</translation>
    </message>
    <message>
        <source>http</source>
        <translation>http</translation>
    </message>
    <message>
        <source>ftp</source>
        <translation>ftp</translation>
    </message>
    <message>
        <source>にする。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>メッセージ</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>開始メッセージと共にテキストを転送する</source>
        <translation>Send a text with the start message</translation>
    </message>
    <message>
        <source>開始テキスト</source>
        <translation>Start text</translation>
    </message>
    <message>
        <source>終了メッセージと共にテキストを転送する</source>
        <translation>Send a text with the end message</translation>
    </message>
    <message>
        <source>終了テキスト</source>
        <translation>End text</translation>
    </message>
    <message>
        <source>ページの言語：</source>
        <translation>Page language:</translation>
    </message>
    <message>
        <source>開始、終了メッセージのページを、訪問者が読む言語で書きます。日本語は Shift_JIS、English は UTF-8 で送ります。</source>
        <translation>The language visitors read the start and end message pages in. Japanese pages are sent in Shift_JIS, English pages in UTF-8.</translation>
    </message>
    <message>
        <source>開始、終了メッセージを転送しない設定です。</source>
        <translation>Start and end messages are set not to be sent.</translation>
    </message>
    <message>
        <source>パブリッシュ</source>
        <translation>Publish</translation>
    </message>
    <message>
        <source>サーチエンジンに登録するときに必要になる情報です。開始、終了メッセージの両方に使用されます。</source>
        <translation>The details a search engine needs. Both the start and the end message use them.</translation>
    </message>
    <message>
        <source>サーバーの情報を転送する</source>
        <translation>Send the server&apos;s details</translation>
    </message>
    <message>
        <source>サーバーの情報</source>
        <translation>Server details</translation>
    </message>
    <message>
        <source>サーバー名：</source>
        <translation>Server name:</translation>
    </message>
    <message>
        <source>サーバーの説明：</source>
        <translation>Description:</translation>
    </message>
    <message>
        <source>キーワード：</source>
        <translation>Keywords:</translation>
    </message>
    <message>
        <source>接続</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>FTPサーバーとの接続のしかたです。サーバーの案内に合わせてください。</source>
        <translation>How RIVO connects to the FTP server. Follow your server&apos;s instructions.</translation>
    </message>
    <message>
        <source>データ接続：</source>
        <translation>Data channel:</translation>
    </message>
    <message>
        <source>ルーターやファイアウォールの内側からは、パッシブか自動を選んでください。</source>
        <translation>Behind a router or a firewall, choose passive or automatic.</translation>
    </message>
    <message>
        <source>アクティブ</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>パッシブ</source>
        <translation>Passive</translation>
    </message>
    <message>
        <source>自動</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>暗号化：</source>
        <translation>Encryption:</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>明示的 FTPS (TLS 必須)</source>
        <translation>Explicit FTPS (TLS required)</translation>
    </message>
    <message>
        <source>転送モード：</source>
        <translation>Transfer mode:</translation>
    </message>
    <message>
        <source>バイナリでは、ページの改行をそのまま送ります。</source>
        <translation>Binary sends the page&apos;s line ends as they are.</translation>
    </message>
    <message>
        <source>指定しない</source>
        <translation>Not set</translation>
    </message>
    <message>
        <source>バイナリ</source>
        <translation>Binary</translation>
    </message>
    <message>
        <source>その他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>転送が完了したら終了する</source>
        <translation>Exit when the transfer is complete</translation>
    </message>
    <message>
        <source>サーバーの開始、終了メッセージを転送する</source>
        <translation>Send the server&apos;s start and end messages</translation>
    </message>
    <message>
        <source>終了メッセージの送信後、RAS 接続を切断する</source>
        <translation>Hang up the dial-up link after the end message</translation>
    </message>
    <message>
        <source>RAS接続チェックを定期的に行う</source>
        <translation>Check the dial-up connection regularly</translation>
    </message>
    <message>
        <source>終了メッセージの送信時刻を指定する</source>
        <translation>Send the end message at a set time</translation>
    </message>
    <message>
        <source>RAS接続チェック間隔</source>
        <translation>Connection check interval</translation>
    </message>
    <message>
        <source>インターネットに接続されているかどうかのチェックを</source>
        <translation>Check the connection to the Internet every</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>分</source>
        <translation>m</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>秒間隔で行う。</source>
        <translation>s.</translation>
    </message>
    <message>
        <source>0分</source>
        <translation>0m</translation>
    </message>
    <message>
        <source>1分</source>
        <translation>1m</translation>
    </message>
    <message>
        <source>2分</source>
        <translation>2m</translation>
    </message>
    <message>
        <source>3分</source>
        <translation>3m</translation>
    </message>
    <message>
        <source>4分</source>
        <translation>4m</translation>
    </message>
    <message>
        <source>5分</source>
        <translation>5m</translation>
    </message>
    <message>
        <source>6分</source>
        <translation>6m</translation>
    </message>
    <message>
        <source>7分</source>
        <translation>7m</translation>
    </message>
    <message>
        <source>8分</source>
        <translation>8m</translation>
    </message>
    <message>
        <source>9分</source>
        <translation>9m</translation>
    </message>
    <message>
        <source>0秒</source>
        <translation>0s</translation>
    </message>
    <message>
        <source>10秒</source>
        <translation>10s</translation>
    </message>
    <message>
        <source>20秒</source>
        <translation>20s</translation>
    </message>
    <message>
        <source>30秒</source>
        <translation>30s</translation>
    </message>
    <message>
        <source>40秒</source>
        <translation>40s</translation>
    </message>
    <message>
        <source>50秒</source>
        <translation>50s</translation>
    </message>
    <message>
        <source>終了メッセージの送信時刻</source>
        <translation>Time of the end message</translation>
    </message>
    <message>
        <source>終了メッセージを、</source>
        <translation>End message at</translation>
    </message>
    <message>
        <source>：</source>
        <translation>:</translation>
    </message>
    <message>
        <source>に送信する。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>時刻は 24 時間制で入力してクダサイ。この時間でも、オンラインでなければ、ファイルの転送は行われません。RAS 接続チェックを定期的に行うように設定しているときのみ有効です。</source>
        <translation>Enter the time on the 24-hour clock. Nothing is sent at that time while offline. Works only while the dial-up connection is checked regularly.</translation>
    </message>
    <message>
        <source>IPアドレスの取得元</source>
        <translation>Address source</translation>
    </message>
    <message>
        <source>公開する IP アドレスをどこから調べるかを選びます。</source>
        <translation>Where RIVO finds the IP address it publishes.</translation>
    </message>
    <message>
        <source>ダイヤルアップ</source>
        <translation>Dial-up</translation>
    </message>
    <message>
        <source>インターフェース</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>アドレスを調べるネットワークインターフェースの名前です。</source>
        <translation>The name of the network interface whose address is read.</translation>
    </message>
    <message>
        <source>https://</source>
        <translation>https://</translation>
    </message>
    <message>
        <source>アクセス元の IP アドレスだけを返す Web サービスの URL です（https のみ）。</source>
        <translation>The URL of a web service that answers with the caller&apos;s IP address only (https only).</translation>
    </message>
    <message>
        <source>IPv6</source>
        <translation>IPv6</translation>
    </message>
    <message>
        <source>IPv4 アドレスの代わりに IPv6 アドレスを公開します。</source>
        <translation>Publishes the IPv6 address instead of the IPv4 one.</translation>
    </message>
    <message>
        <source>著作権情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>VEQ-RIVO</source>
        <translation>VEQ-RIVO</translation>
    </message>
    <message>
        <source>TM</source>
        <translation>TM</translation>
    </message>
    <message>
        <source>Version.1.11.203 Release 4</source>
        <translation>Version.1.11.203 Release 4</translation>
    </message>
    <message>
        <source>サポート情報、web ページのご案内</source>
        <translation>Support and web page</translation>
    </message>
    <message>
        <source>RIVO の最新版は、</source>
        <translation>The newest RIVO is published on the web page</translation>
    </message>
    <message>
        <source>で公開されています。不具合や要望がありましたら、</source>
        <translation>For bugs and wishes, feel free to write to</translation>
    </message>
    <message>
        <source>までお気軽にメールしてクダサイ。</source>
        <translation>We look forward to your mail.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>現在のデータを記憶し、ウィンドウを閉じます。</source>
        <translation>Saves the current data and closes the window.</translation>
    </message>
    <message>
        <source>記憶</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>現在のデータを保存します。</source>
        <translation>Saves the current data.</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>このウィンドウを開いてからの変更を無効にし、ウィンドウを閉じます。</source>
        <translation>Drops the changes made since the window opened and closes it.</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>ヘルプを起動します。</source>
        <translation>Opens the help.</translation>
    </message>
    <message>
        <source>今すぐ転送</source>
        <translation>Send now</translation>
    </message>
    <message>
        <source>現在のデータで、今すぐファイルを転送します。</source>
        <translation>Sends the file now with the current data.</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>前回の成功：</source>
        <translation>Last success:</translation>
    </message>
    <message>
        <source>このレビューのページを最後に転送できた時刻です。</source>
        <translation>When this review&apos;s page was last sent.</translation>
    </message>
    <message>
        <source>前回の失敗：</source>
        <translation>Last failure:</translation>
    </message>
    <message>
        <source>このレビューの転送が最後に失敗した時刻と理由です。</source>
        <translation>When and why this review&apos;s send last failed.</translation>
    </message>
    <message>
        <source>接続テスト</source>
        <translation>Test FTP</translation>
    </message>
    <message>
        <source>このレビューのFTPサーバーに接続し、ログインしてディレクトリーを確かめます。公開中のページには触れません。</source>
        <translation>Connects to this review&apos;s FTP server, logs in and checks the directory. The published page is not touched.</translation>
    </message>
    <message>
        <source>ルーター (UPnP)</source>
        <translation>Router (UPnP)</translation>
    </message>
    <message>
        <source>Web サービス</source>
        <translation>Web service</translation>
    </message>
    <message>
        <source>検出：</source>
        <translation>Changes:</translation>
    </message>
    <message>
        <source>アドレスの取得元が変化をすぐに知らせるか、定期確認で問い合わせるかと、最後に変化を見た時刻です。</source>
        <translation>Whether the address source reports changes at once or is asked at each check, and when it last saw a change.</translation>
    </message>
    <message>
        <source>公開のしかた：</source>
        <translation>Publish by:</translation>
    </message>
    <message>
        <source>ページをFTPで転送するか、名前をDNS更新かダイナミック DNS サービスで公開するかを選びます。</source>
        <translation>Whether the review uploads its page by FTP or publishes a name by DNS update or through a dynamic DNS service.</translation>
    </message>
    <message>
        <source>ページ (FTP)</source>
        <translation>Page (FTP)</translation>
    </message>
    <message>
        <source>DNS 更新 (RFC 2136)</source>
        <translation>DNS update (RFC 2136)</translation>
    </message>
    <message>
        <source>ダイナミック DNS サービス</source>
        <translation>Dynamic DNS service</translation>
    </message>
    <message>
        <source>DNSサーバー：</source>
        <translation>DNS server:</translation>
    </message>
    <message>
        <source>名前のゾーンを持つDNSサーバーです。host か host:port（既定のポートは 53）。</source>
        <translation>The DNS server that holds the name&apos;s zone: host or host:port (port 53 when left out).</translation>
    </message>
    <message>
        <source>ns.example.org</source>
        <translation>ns.example.org</translation>
    </message>
    <message>
        <source>公開する名前：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>このレビューのアドレスを指す名前（FQDN）です。</source>
        <translation>The name (FQDN) that points to this review&apos;s address.</translation>
    </message>
    <message>
        <source>home.example.org</source>
        <translation>home.example.org</translation>
    </message>
    <message>
        <source>ゾーン：</source>
        <translation>Zone:</translation>
    </message>
    <message>
        <source>空のときは、DNSサーバーにSOAを問い合わせて見つけます。</source>
        <translation>Left empty, it is found by asking the DNS server for the SOA.</translation>
    </message>
    <message>
        <source>空なら自動で見つけます</source>
        <translation>empty: found by SOA</translation>
    </message>
    <message>
        <source>TTL：</source>
        <translation>TTL:</translation>
    </message>
    <message>
        <source>名前のレコードを、ほかのDNSサーバーが覚えておく秒数です。</source>
        <translation>How many seconds other DNS servers may keep the name&apos;s record.</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>鍵の名前：</source>
        <translation>Key name:</translation>
    </message>
    <message>
        <source>更新に署名する TSIG 鍵の名前です。DNSサーバーの設定と同じにします。</source>
        <translation>The name of the TSIG key that signs the update, as the DNS server&apos;s configuration names it.</translation>
    </message>
    <message>
        <source>アルゴリズム：</source>
        <translation>Algorithm:</translation>
    </message>
    <message>
        <source>TSIG 鍵のアルゴリズムです。hmac-md5 は安全でないため使えません。</source>
        <translation>The TSIG key&apos;s algorithm. hmac-md5 is not offered: it is no longer safe.</translation>
    </message>
    <message>
        <source>hmac-sha256</source>
        <translation>hmac-sha256</translation>
    </message>
    <message>
        <source>hmac-sha512</source>
        <translation>hmac-sha512</translation>
    </message>
    <message>
        <source>hmac-sha384</source>
        <translation>hmac-sha384</translation>
    </message>
    <message>
        <source>hmac-sha224</source>
        <translation>hmac-sha224</translation>
    </message>
    <message>
        <source>hmac-sha1</source>
        <translation>hmac-sha1</translation>
    </message>
    <message>
        <source>鍵の秘密：</source>
        <translation>Key secret:</translation>
    </message>
    <message>
        <source>TSIG 鍵の秘密（base64）です。パスワードと同じく暗号化して記憶し、表示しません。</source>
        <translation>The TSIG key&apos;s secret (base64). Stored encrypted like the password, and never shown.</translation>
    </message>
    <message>
        <source>更新 URL：</source>
        <translation>Update URL:</translation>
    </message>
    <message>
        <source>サービスが案内する更新用のアドレスです。パスワードを送るため https:// だけが使えます。</source>
        <translation>The update address the service gives. Only https://, as the password is sent.</translation>
    </message>
    <message>
        <source>https://dyn.example.org/nic/update</source>
        <translation>https://dyn.example.org/nic/update</translation>
    </message>
    <message>
        <source>アカウント：</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>サービスのアカウント名です。</source>
        <translation>Your account at the service.</translation>
    </message>
    <message>
        <source>パスワード：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>サービスのパスワードです。暗号化して記憶し、表示しません。</source>
        <translation>Your password at the service. Stored encrypted, and never shown.</translation>
    </message>
    <message>
        <source>ホスト名：</source>
        <translation>Host names:</translation>
    </message>
    <message>
        <source>このレビューのアドレスを指す名前です。いくつもあるときは , で区切ります。</source>
        <translation>The names that point to this review&apos;s address, separated by commas.</translation>
    </message>
    <message>
        <source>終了時の名前：</source>
        <translation>At the end:</translation>
    </message>
    <message>
        <source>終了メッセージのときに、名前のレコードを残すか削除するかです。削除できるのは DNS 更新だけです。</source>
        <translation>Whether the end message leaves the name&apos;s record or deletes it. Only a DNS update can delete it.</translation>
    </message>
    <message>
        <source>残す</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>削除する</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>ほかに日時のマクロが 8 つあります（一覧はヘルプに）。</source>
        <translation>8 more give the date and time (listed in the help).</translation>
    </message>
    <message>
        <source>%LOCAL_YEAR% 年、%LOCAL_MONTH% 月、%LOCAL_DAY% 日、%LOCAL_HOUR% 時、%LOCAL_MINUTE% 分、%LOCAL_SECOND% 秒、%LOCAL_DATETIME 日時（日本語）、%LOCAL_DATETIME_EN 日時（英語の順）</source>
        <translation>%LOCAL_YEAR% year, %LOCAL_MONTH% month, %LOCAL_DAY% day, %LOCAL_HOUR% hour, %LOCAL_MINUTE% minute, %LOCAL_SECOND% second, %LOCAL_DATETIME date and time (Japanese), %LOCAL_DATETIME_EN date and time (English order)</translation>
    </message>
    <message>
        <source>ウィンドウとメニューの言語です。自動では、デスクトップのロケールが日本語なら日本語、それ以外なら英語です。次に RIVO を起動したときから変わります。環境変数 RIVO_LANG があれば、そちらが優先です。</source>
        <translation>The language of the windows and menus. Automatic is Japanese on a desktop whose locale is Japanese and English on any other. It changes at the next start of RIVO. The environment variable RIVO_LANG wins over it.</translation>
    </message>
    <message>
        <source>明示的 FTPS では、パスワードもページも暗号化して送ります。サーバーが TLS に対応していないと転送しません。SFTP では SSH で接続します（ポートの既定は 22）。</source>
        <translation>Explicit FTPS encrypts both the password and the page. Nothing is sent to a server without TLS. SFTP connects by SSH (port 22 unless given).</translation>
    </message>
    <message>
        <source>SFTP (SSH)</source>
        <translation>SFTP (SSH)</translation>
    </message>
    <message>
        <source>秘密鍵ファイル：</source>
        <translation>Key file:</translation>
    </message>
    <message>
        <source>SSH でログインする秘密鍵（ed25519、ECDSA、RSA）のファイルです。リモートのパスワードは、この鍵のパスフレーズになります。</source>
        <translation>The private key (ed25519, ECDSA, RSA) that logs in over SSH. The password on Remote is then the key&apos;s passphrase.</translation>
    </message>
    <message>
        <source>~/.ssh/id_ed25519</source>
        <translation>~/.ssh/id_ed25519</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>鍵ファイルを指定しないときは、SSH_AUTH_SOCK があれば ssh-agent の鍵で、次にリモートのパスワードでログインします。</source>
        <translation>Without a key file, RIVO logs in with the keys of ssh-agent when SSH_AUTH_SOCK is set, then with the password on Remote.</translation>
    </message>
</context>
<context>
    <name>TformNewReview</name>
    <message>
        <source>新規レビュー作成</source>
        <translation>New review</translation>
    </message>
    <message>
        <source>新しいサーバーレビューを作成します。</source>
        <translation>Creates a new server review.</translation>
    </message>
    <message>
        <source>レビュー名：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>作成</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Transfer</name>
    <message>
        <source>FTPサーバーが応答しません。切断しました。</source>
        <translation>The FTP server does not answer. Disconnected.</translation>
    </message>
    <message>
        <source>FTPサーバーとの接続が切れました。</source>
        <translation>The connection to the FTP server was lost.</translation>
    </message>
    <message>
        <source>FTPサーバーが見つかりません。</source>
        <translation>The FTP server cannot be found.</translation>
    </message>
    <message>
        <source>FTPサーバーの応答が正しくありません。切断しました。</source>
        <translation>The FTP server gave a wrong answer. Disconnected.</translation>
    </message>
    <message>
        <source>FTPサーバーと暗号化して接続できません。切断しました。</source>
        <translation>Cannot connect to the FTP server with encryption. Disconnected.</translation>
    </message>
    <message>
        <source>FTPサーバーの証明書を確認できません。切断しました。</source>
        <translation>Cannot verify the FTP server&apos;s certificate. Disconnected.</translation>
    </message>
    <message>
        <source>FTPサーバーに接続できません。</source>
        <translation>Cannot connect to the FTP server.</translation>
    </message>
    <message>
        <source>ディレクトリーを変更できません。切断しました。</source>
        <translation>Cannot change the directory. Disconnected.</translation>
    </message>
    <message>
        <source>アップロードできません。切断しました。</source>
        <translation>Cannot upload. Disconnected.</translation>
    </message>
    <message>
        <source>ページを作成できません。</source>
        <translation>Cannot write the page.</translation>
    </message>
    <message>
        <source>接続を要求しています。</source>
        <translation>Asking for a connection.</translation>
    </message>
    <message>
        <source>転送中です（</source>
        <translation>Sending (</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>）</source>
        <translation>)</translation>
    </message>
    <message>
        <source>FTPサーバーが例のままです。リモートのページでFTPサーバーのアドレスを入力してください。</source>
        <translation>The FTP server is still the example. Enter the FTP server&apos;s address on the Remote page.</translation>
    </message>
    <message>
        <source>FTPサーバーのアドレスが正しくありません。</source>
        <translation>The FTP server&apos;s address is not valid.</translation>
    </message>
    <message>
        <source>FTPサーバーの証明書が、信頼した証明書と違います。切断しました。（SHA-256 %1）</source>
        <translation>The FTP server&apos;s certificate is not the one you trusted. Disconnected. (SHA-256 %1)</translation>
    </message>
    <message>
        <source>接続しました。認証情報を送信しています。</source>
        <translation>Connected. Sending the login.</translation>
    </message>
    <message>
        <source>送信しました。認証中です。</source>
        <translation>Sent. Logging in.</translation>
    </message>
    <message>
        <source>認証されました。ディレクトリーを変更しています。</source>
        <translation>Logged in. Changing the directory.</translation>
    </message>
    <message>
        <source>変更しました。ファイルをアップロードしています。</source>
        <translation>Changed. Uploading the file.</translation>
    </message>
    <message>
        <source>アップロードしました。切断しています。</source>
        <translation>Uploaded. Disconnecting.</translation>
    </message>
    <message>
        <source>転送は終了しました。</source>
        <translation>The transfer is complete.</translation>
    </message>
    <message>
        <source>FTPサーバー %1 の証明書を確認できません。
%2

SHA-256 フィンガープリント:
%3

この証明書がサーバーのものであることを確かめましたか？「はい」を選ぶと、レビュー「%4」ではこの証明書を信頼します。</source>
        <translation>The certificate of the FTP server %1 cannot be verified.
%2

SHA-256 fingerprint:
%3

Have you made sure that this certificate is the server&apos;s? With &quot;Yes&quot;, the review &quot;%4&quot; trusts this certificate.</translation>
    </message>
    <message>
        <source>! 証明書を信頼しました（SHA-256 %1）</source>
        <translation>! Trusted the certificate (SHA-256 %1)</translation>
    </message>
    <message>
        <source>! ダイヤルアップ接続を調べられません。切断しませんでした。</source>
        <translation>! Cannot look at the dial-up connection. Did not hang up.</translation>
    </message>
    <message>
        <source>認証されません。切断しました。</source>
        <translation>Login refused. Disconnected.</translation>
    </message>
    <message>
        <source>ログイン名、またはパスワードが違います。
確かめてください。</source>
        <translation>The login name or the password is wrong.
Please check them.</translation>
    </message>
    <message>
        <source>%1 件のレビューを転送できませんでした</source>
        <translation>%1 review(s) could not be sent</translation>
    </message>
    <message>
        <source>（</source>
        <translation> (</translation>
    </message>
    <message>
        <source>転送しました</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>! 前のレビューの接続を続けて使います。</source>
        <translation>! Going on with the previous review&apos;s connection.</translation>
    </message>
    <message>
        <source>! 前の接続は使えません。接続し直します。</source>
        <translation>! The previous connection cannot be used. Connecting again.</translation>
    </message>
    <message>
        <source>! 接続を次のレビューに引き継ぎます。</source>
        <translation>! Handing the connection on to the next review.</translation>
    </message>
    <message>
        <source>! 「%1」: %2</source>
        <translation>! &quot;%1&quot;: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n 件のレビューを転送できませんでした。</source>
        <translation>
            <numerusform>%n review could not be sent.</numerusform>
            <numerusform>%n reviews could not be sent.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>ログインを拒まれたので転送をやめました（%n 件のレビューを転送できませんでした）。</source>
        <translation>
            <numerusform>The login was refused, so the send stopped (%n review could not be sent).</numerusform>
            <numerusform>The login was refused, so the send stopped (%n reviews could not be sent).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TransferFile</name>
    <message>
        <source>ファイル %1 を作成できません</source>
        <translation>Cannot create the file %1</translation>
    </message>
    <message>
        <source>ストリームへの書き込みエラー</source>
        <translation>Error writing to the stream</translation>
    </message>
    <message>
        <source>転送するページを書きません: %1</source>
        <translation>Not writing the page to send: %1</translation>
    </message>
</context>
<context>
    <name>UiTranslations</name>
    <message>
        <source>RIVO_LANG=%1 は ja でも en でもありません。言語はロケールで決めます。</source>
        <translation>RIVO_LANG=%1 is neither ja nor en; the locale decides the language.</translation>
    </message>
</context>
<context>
    <name>UserPage</name>
    <message>
        <source>ファイル %1 は開けません</source>
        <translation>Cannot open the file %1</translation>
    </message>
</context>
<context>
    <name>WebServiceAddressSource</name>
    <message>
        <source>Web サービス %1 に問い合わせています</source>
        <translation>Asking the web service %1</translation>
    </message>
    <message>
        <source>Web サービス %1 の答えは IP アドレスではありません</source>
        <translation>The answer of the web service %1 is not an IP address</translation>
    </message>
    <message>
        <source>Web サービス %1 に接続できません（%2）</source>
        <translation>Cannot connect to the web service %1 (%2)</translation>
    </message>
    <message>
        <source>Web サービス %1 の証明書を信頼できないため、答えを使いません（%2）</source>
        <translation>The certificate of the web service %1 is not trusted, so its answer is not used (%2)</translation>
    </message>
    <message>
        <source>Web サービス %1 が %2 秒以内に答えませんでした</source>
        <translation>The web service %1 did not answer within %2 s</translation>
    </message>
    <message>
        <source>Web サービス %1 の答えが長すぎます（%2 バイトまで）</source>
        <translation>The answer of the web service %1 is too long (%2 bytes at most)</translation>
    </message>
    <message>
        <source>Web サービス %1 が HTTP %2 で答えました</source>
        <translation>The web service %1 answered with HTTP %2</translation>
    </message>
    <message>
        <source>Web サービス %1 の答えたアドレス %2 は%3。インターネットからは届かないため、公開しません</source>
        <translation>The address %2 that web service %1 answered %3. It cannot be reached from the internet, so it is not published</translation>
    </message>
</context>
</TS>
