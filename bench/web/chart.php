<?php
// chart.php: the chart of examples/chart.cgi, drawn through PHP's gd with
// the same gd calls in the same order; run as php-cgi and under php-fpm.
// Keep it in step with examples/chart.cgi.
$values = '4,8,15,16,23,42'; $title = 'Chart';
if (isset($_GET['values'])) $values = $_GET['values'];
if (isset($_GET['title'])) $title = substr($_GET['title'], 0, 40);
$title = str_pad($title, 40);    // as REXX's left(title, 40)
$values = $values === '' ? [] : explode(',', $values);
foreach ($values as $i => $v) {    // numbers only, at most 30
    if ($i >= 30 || !ctype_digit($v)) {
        error_log('chart.php: values must be whole numbers from 0');
        $values = [];
        break;
    }
}
$values = array_map('intval', $values);

[$width, $height, $left, $upper] = [320, 200, 30, 30];
$base = $height - 20;
$im = imagecreate($width, $height);
$white = imagecolorallocate($im, 255, 255, 255);
$ink = imagecolorallocate($im, 40, 44, 52);
$bar = imagecolorallocate($im, 52, 110, 180);
imagestring($im, 3, $left, 8, $title, $ink);    // 3: gd's medium bold font
imageline($im, $left, $upper, $left, $base, $ink);
imageline($im, $left, $base, $width - 10, $base, $ink);
$n = count($values);
$top = max(1, ...$values);
imagestring($im, 1, 4, $upper - 4, str_pad((string)$top, 5, ' ', STR_PAD_LEFT), $ink);    // 1: tiny
if ($n > 0) $slot = intdiv($width - 10 - $left, $n);
for ($i = 1; $i <= $n; $i++) {
    $x = $left + ($i - 1) * $slot + 3;
    $y = $base - intdiv(($base - $upper) * $values[$i - 1], $top);
    if ($y < $base) imagefilledrectangle($im, $x, $y, $x + $slot - 6, $base - 1, $bar);
}
header('Content-Type: image/png');
imagepng($im);
imagedestroy($im);
