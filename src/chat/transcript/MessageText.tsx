import { memo } from 'react';
import { Markdown } from '../markdown/Markdown';

/** Every assistant text and every plan is rendered through this. */
export const MessageText = memo(function MessageText({ text }: { text: string }) {
  return <Markdown text={text} />;
});
