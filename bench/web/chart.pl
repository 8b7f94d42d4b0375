#!/usr/bin/perl
# chart.pl: the chart of examples/chart.cgi, drawn through Perl's GD with
# the same gd calls in the same order; run as a CGI script. Keep it in step
# with examples/chart.cgi.
use strict;
use warnings;
use GD;

my ($values, $title) = ('4,8,15,16,23,42', 'Chart');
for my $pair (split /&/, $ENV{QUERY_STRING} // '') {
    my ($name, $text) = split /=/, $pair, 2;
    $text = Decode($text // '');
    if    (uc $name eq 'VALUES') { $values = $text }
    elsif (uc $name eq 'TITLE')  { $title = substr($text, 0, 40) }
}
$title = sprintf('%-40s', $title);    # as REXX's left(title, 40)
my @values = split /,/, $values;
for my $i (0 .. $#values) {           # numbers only, at most 30
    if ($i >= 30 || $values[$i] !~ /^\d+$/) {
        warn "chart.pl: values must be whole numbers from 0\n";
        @values = ();
        last;
    }
}

my ($width, $height, $left, $upper) = (320, 200, 30, 30);
my $base = $height - 20;
my $im = GD::Image->new($width, $height);    # a palette image
my $white = $im->colorAllocate(255, 255, 255);
my $ink = $im->colorAllocate(40, 44, 52);
my $bar = $im->colorAllocate(52, 110, 180);
$im->string(gdMediumBoldFont, $left, 8, $title, $ink);
$im->line($left, $upper, $left, $base, $ink);
$im->line($left, $base, $width - 10, $base, $ink);
my $n = @values;
my $top = 1;
for (@values) { $top = $_ if $_ > $top }
$im->string(gdTinyFont, 4, $upper - 4, sprintf('%5s', $top), $ink);
my $slot = $n > 0 ? int(($width - 10 - $left) / $n) : 0;
for my $i (1 .. $n) {
    my $x = $left + ($i - 1) * $slot + 3;
    my $y = $base - int(($base - $upper) * $values[$i - 1] / $top);
    $im->filledRectangle($x, $y, $x + $slot - 6, $base - 1, $bar) if $y < $base;
}
binmode STDOUT;
print "Content-Type: image/png\r\n\r\n", $im->png;

# %XX escapes and + as a blank, as browsers send them.
sub Decode {
    my ($text) = @_;
    $text =~ tr/+/ /;
    $text =~ s/%([0-9A-Fa-f]{2})/chr hex $1/ge;
    return $text;
}
