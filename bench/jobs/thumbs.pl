#!/usr/bin/perl
# thumbs.pl: thumbnails of a folder of photos, through Perl's GD (see thumbs.rexx).
# Usage: perl thumbs.pl LIST OUTDIR
# Perl's GD does not read EXIF: each photo is turned by hand, as LIST says.
use strict;
use warnings;
use GD;
use File::Basename qw(dirname);

my ($list, $outdir) = @ARGV;
my $folder = dirname($list);
open(my $in, '<', $list) or die "$list: $!";
while (my $line = <$in>) {
    my ($name, $orientation) = split ' ', $line;
    open(my $photo, '<', "$folder/$name") or die "$name: $!";
    binmode $photo;
    my $im = GD::Image->newFromJpeg($photo, 1) or die "$name: not read";
    close $photo;
    $im = Upright($im, $orientation);
    my ($w, $h) = $im->getBounds;
    my ($tw, $th) = (int($w / 10), int($h / 10));
    my $thumb = GD::Image->new($tw, $th, 1);
    $thumb->copyResampled($im, 0, 0, 0, 0, $tw, $th, $w, $h);
    open(my $out, '>', "$outdir/$name") or die "$outdir/$name: $!";
    binmode $out;
    print $out $thumb->jpeg(85);
    close $out;
}

# The photo the way the camera meant, for an EXIF orientation (0: none).
# copyTranspose and copyReverseTranspose crash on images that are not
# square (Perl GD 2.76), so 5 and 7 are a quarter turn and a flip.
sub Upright {
    my ($im, $orientation) = @_;
    if    ($orientation == 2) { $im->flipHorizontal }
    elsif ($orientation == 3) { $im->rotate180 }
    elsif ($orientation == 4) { $im->flipVertical }
    elsif ($orientation == 5) { $im = $im->copyRotate270; $im->flipVertical }
    elsif ($orientation == 6) { $im = $im->copyRotate90 }
    elsif ($orientation == 7) { $im = $im->copyRotate90; $im->flipVertical }
    elsif ($orientation == 8) { $im = $im->copyRotate270 }
    return $im;
}
