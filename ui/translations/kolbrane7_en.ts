<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Form1</name>
    <message>
        <source>度</source>
        <translation>°</translation>
    </message>
    <message>
        <source>合体したものを書き出す ときに書き換える。合体するものを１つ選べばよい。&#x3000;</source>
        <translation>Rewrites what the join writes; one file to join is enough.</translation>
    </message>
    <message>
        <source>周波数&#x3000;&#x3000;&#x3000;&#x3000;レベル&#x3000;&#x3000;開始位相  L/R位相差</source>
        <translation>Frequency    Level     Phase     L/R diff.</translation>
    </message>
    <message>
        <source>レベルは0dBが最大値。記入例 -60 dB</source>
        <translation>0 dB is the highest level, e.g. -60 dB</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>開始&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;終了</source>
        <translation>Start                 End</translation>
    </message>
    <message>
        <source>WRITEで書き出す</source>
        <translation>WRITE: written</translation>
    </message>
    <message>
        <source>ファイル名&#x3000;&#x3000;&#x3000;サンプリング周波数&#x3000;&#x3000;チャネル数</source>
        <translation>File name         Sample rate       Channels</translation>
    </message>
    <message>
        <source>書き出すディレクトリを指定する</source>
        <translation>Directory to write into</translation>
    </message>
    <message>
        <source>↓クリックでPLAY</source>
        <translation>↓Click: PLAY</translation>
    </message>
    <message>
        <source>音を再生して聞きながら&#x3000;分割したい場所に来たら&#x3000;開始点と終了点をマークする。</source>
        <translation>Play the sound and, while listening, mark where each part starts and ends.</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>分割したいファイルを読み込む</source>
        <translation>Open the file to split</translation>
    </message>
    <message>
        <source>開始点をマークする</source>
        <translation>Mark the start</translation>
    </message>
    <message>
        <source>終了点をマークする</source>
        <translation>Mark the end</translation>
    </message>
    <message>
        <source>分割して書き出す</source>
        <translation>Split and write</translation>
    </message>
    <message>
        <source>60秒遅らす</source>
        <translation>60 seconds back</translation>
    </message>
    <message>
        <source>10秒遅らす</source>
        <translation>10 seconds back</translation>
    </message>
    <message>
        <source>2秒遅らす</source>
        <translation>2 seconds back</translation>
    </message>
    <message>
        <source>2秒進める</source>
        <translation>2 seconds forward</translation>
    </message>
    <message>
        <source>10秒進める</source>
        <translation>10 seconds forward</translation>
    </message>
    <message>
        <source>60秒進める</source>
        <translation>60 seconds forward</translation>
    </message>
    <message>
        <source>STOP停止</source>
        <translation>STOP</translation>
    </message>
    <message>
        <source>合体するものを選ぶ</source>
        <translation>Add a file to join</translation>
    </message>
    <message>
        <source>合体したものを書き出す</source>
        <translation>Write the joined file</translation>
    </message>
    <message>
        <source>SIN波に書き換え</source>
        <translation>Sine wave</translation>
    </message>
    <message>
        <source>all零の波形に書き換える</source>
        <translation>All zeros</translation>
    </message>
    <message>
        <source>全クリア</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>PLAY再生</source>
        <translation>PLAY</translation>
    </message>
    <message>
        <source>PAUSE一時停止</source>
        <translation>PAUSE</translation>
    </message>
    <message>
        <source>先頭へ</source>
        <translation>To start</translation>
    </message>
    <message>
        <source>最後へ</source>
        <translation>To end</translation>
    </message>
    <message>
        <source>ヘッダ無し。生データのみ書き出し。</source>
        <translation>No header: raw data only</translation>
    </message>
    <message>
        <source>16bitデータ&#x3000;上位下位バイト入れ替え</source>
        <translation>16-bit data: swap the bytes</translation>
    </message>
    <message>
        <source>Ch1は零</source>
        <translation>Ch1 zero</translation>
    </message>
    <message>
        <source>Ch2は零</source>
        <translation>Ch2 zero</translation>
    </message>
    <message>
        <source>絶対値に変換</source>
        <translation>Absolute</translation>
    </message>
    <message>
        <source>2乗の値に変換</source>
        <translation>Squared</translation>
    </message>
    <message>
        <source>Kolbrane7テスト版&#x3000;波形の分割と合体。SIN波に書き換え。</source>
        <translation>Kolbrane7 test version: splitting and joining waves, rewriting them as a sine wave.</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source> 無音再生 (no sound output)</source>
        <translation> (no sound output)</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>既にファイルが存在します。削除するか、ファイル名を変更してください。</source>
        <translation>The file already exists. Delete it or choose another name.</translation>
    </message>
    <message>
        <source>出力ファイルをオープンできません。</source>
        <translation>Cannot open the output file.</translation>
    </message>
    <message>
        <source>出力ファイルがオープンできません。</source>
        <translation>The output file cannot be opened.</translation>
    </message>
    <message>
        <source>無音で区切る</source>
        <translation>Find silence</translation>
    </message>
    <message>
        <source>表の区間を、無音で区切った区間に置き換えますか？</source>
        <translation>Replace the table&apos;s segments with those cut at silence?</translation>
    </message>
    <message>
        <source>&apos;%s&apos; は整数ではありません</source>
        <translation>&apos;%s&apos; is not a whole number</translation>
    </message>
    <message>
        <source>&apos;%s&apos; は浮動小数点数ではありません</source>
        <translation>&apos;%s&apos; is not a number</translation>
    </message>
    <message>
        <source>MCI デバイスがありません</source>
        <translation>No sound device is open</translation>
    </message>
    <message>
        <source>ご注意</source>
        <translation>Please note</translation>
    </message>
    <message>
        <source>免責内容：もし、このプログラムの使用により、使用者に損失や損害が生じたとしても、その責任を負いません。</source>
        <translation>Disclaimer: should the use of this program cause its user any loss or damage, we accept no responsibility for it.</translation>
    </message>
</context>
<context>
    <name>k7::MainWindow</name>
    <message>
        <source>元に戻す: 表の最後の変更を取り消します（キー: Ctrl+Z）</source>
        <translation>Undo: takes back the table&apos;s last change (keys: Ctrl+Z)</translation>
    </message>
    <message>
        <source>やり直す: 取り消した変更をもう一度行います（キー: Ctrl+Shift+Z / Ctrl+Y）</source>
        <translation>Redo: makes the change taken back again (keys: Ctrl+Shift+Z / Ctrl+Y)</translation>
    </message>
    <message>
        <source>前回の表を戻す</source>
        <translation>Restore the table</translation>
    </message>
    <message>
        <source>このファイルで前に作った表を戻します（元に戻すで取り消せます）</source>
        <translation>Gives back the table made earlier for this file (undo takes it back)</translation>
    </message>
    <message>
        <source>前回の表を戻さずに消します</source>
        <translation>Removes the earlier table without restoring it</translation>
    </message>
    <message>
        <source>前に選んだ合体するものの一覧を戻します（元に戻すで取り消せます）</source>
        <translation>Gives back the list of files chosen earlier to join (undo takes it back)</translation>
    </message>
</context>
<context>
    <name>k7::SourceName</name>
    <message>
        <source>開いています… %1</source>
        <translation>Opening… %1</translation>
    </message>
</context>
<context>
    <name>k7::MarksTool</name>
    <message>
        <source>音源のマーカーから読み込む</source>
        <translation>Rows from the source&apos;s markers</translation>
    </message>
    <message>
        <source>リストファイル (*.txt)</source>
        <translation>List file (*.txt)</translation>
    </message>
    <message>
        <source>ラベルファイル (*.txt *.lab)</source>
        <translation>Label file (*.txt *.lab)</translation>
    </message>
    <message>
        <source>CUEシート (*.cue)</source>
        <translation>CUE sheet (*.cue)</translation>
    </message>
    <message>
        <source>マーク</source>
        <translation>Marks</translation>
    </message>
    <message>
        <source>表の区間をリストファイル、ラベルファイル、CUEシートから読み込む、またはそれに保存する</source>
        <translation>Loads the table&apos;s segments from a list file, label file or CUE sheet, or saves them as one</translation>
    </message>
    <message>
        <source>マークを開く…</source>
        <translation>Open marks…</translation>
    </message>
    <message>
        <source>マークを保存…</source>
        <translation>Save marks as…</translation>
    </message>
    <message>
        <source>マークのファイル (*.txt *.lab *.cue)</source>
        <translation>Marks files (*.txt *.lab *.cue)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
</context>
<context>
    <name>k7::TitleTagsBox</name>
    <message>
        <source>タグ</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>分割した各ファイルに行のタイトルと番号をタグ (LIST/INFO) として書き込みます。</source>
        <translation>Each segment is tagged with its row&apos;s title and number (LIST/INFO).</translation>
    </message>
</context>
<context>
    <name>k7::JoinMarkersBox</name>
    <message>
        <source>マーカー</source>
        <translation>Markers</translation>
    </message>
    <message>
        <source>合体したファイルの各ファイルの始まりに、そのファイル名のマーカー (cue) を書き込みます。</source>
        <translation>The joined file gets a marker (cue) named after each input at its start.</translation>
    </message>
</context>
<context>
    <name>k7::ShareBlocksBox</name>
    <message>
        <source>共有</source>
        <translation>Share blocks</translation>
    </message>
    <message>
        <source>分割した各ファイルが元のファイルのブロックを共有します (btrfs, XFS)。JUNKチャンクが入ります。</source>
        <translation>Segments share the source&apos;s blocks where the file system can (btrfs, XFS); each gets a JUNK chunk.</translation>
    </message>
</context>
<context>
    <name>k7::ProgressPanel</name>
    <message>
        <source>  残り %1</source>
        <translation>  %1 left</translation>
    </message>
    <message>
        <source>CANCEL中止</source>
        <translation>CANCEL</translation>
    </message>
</context>
<context>
    <name>k7::SilencePanel</name>
    <message>
        <source>無音のところで区切った区間を表に入れます</source>
        <translation>Fills the table with the sounds between the silences</translation>
    </message>
    <message>
        <source>閾値dB</source>
        <translation>dB</translation>
    </message>
    <message>
        <source>これより小さいピークを無音とみなします (dBFS)。auto は雑音の床から決めます</source>
        <translation>Silence threshold: peaks below this are silence (dBFS); auto finds it from the noise floor</translation>
    </message>
    <message>
        <source>最後に使った閾値 (dBFS)</source>
        <translation>The level used last (dBFS)</translation>
    </message>
    <message>
        <source>曲数</source>
        <translation>Tracks</translation>
    </message>
    <message>
        <source>曲数が分かっているときは、最も長い無音から順にその数に区切ります (空欄: 無音msで区切る)</source>
        <translation>When the number of tracks is known, cuts that many at the longest silences (empty: by Gap ms)</translation>
    </message>
    <message>
        <source>無音ms</source>
        <translation>Gap ms</translation>
    </message>
    <message>
        <source>これより短い無音では区切りません</source>
        <translation>Shorter silences do not cut</translation>
    </message>
    <message>
        <source>最短ms</source>
        <translation>Min ms</translation>
    </message>
    <message>
        <source>これより短い音は近い方の隣とつなぎます (どの音からも遠いものは捨てます)</source>
        <translation>Shorter sounds join their nearer neighbour (those far from every sound are dropped)</translation>
    </message>
    <message>
        <source>余白ms</source>
        <translation>Pad ms</translation>
    </message>
    <message>
        <source>区間の前後に残す無音 (無音の中央まで)</source>
        <translation>Silence kept before and after each segment (up to the middle of the silence)</translation>
    </message>
</context>
<context>
    <name>k7::TransportKeys</name>
    <message>
        <source>キー: %1（表の上では Alt を添えて）</source>
        <translation>Keys: %1 (with Alt over the table)</translation>
    </message>
    <message>
        <source>%1（キー: %2、表の上では Alt を添えて）</source>
        <translation>%1 (keys: %2, with Alt over the table)</translation>
    </message>
    <message>
        <source>キー: %1</source>
        <translation>Keys: %1</translation>
    </message>
    <message>
        <source>%1（キー: %2）</source>
        <translation>%1 (keys: %2)</translation>
    </message>
</context>
</TS>
